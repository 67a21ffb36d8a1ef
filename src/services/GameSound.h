#pragma once
// The game's sound effects, played by the moments they answer (platform::Audio does the
// rest: the switch, the page's first tap, the focus, and one start of a clip a frame, so a
// wall of bricks or a landing that throws twenty riders off is one sound, not a roar).
// The two moments that end a level lead: while the fanfare or the game-over sting sounds, every
// other effect plays under it (the riders still grabbing on at the finish must not cover the
// fanfare). Every effect still plays, so what a headless run counts stays the same.
#include <string_view>

namespace GameSound {

// `volume` [Limits: 0..1], `pitch` [Limits: 0.25..4] as a playback rate.
void Play(std::string_view name, float volume = 1, float pitch = 1);

// The rate a diamond picked up at `now` [Units: s of game time] chimes at: a semitone higher
// for each one in a quick streak (each within kDiamondStreakGap of the one before), up to
// an octave; the first of a streak plays as recorded.
float DiamondPitch(float now);
inline constexpr float kDiamondStreakGap = 0.6f;  // [Units: s]
inline constexpr int kDiamondStreakTop = 12;      // semitones

// The leading moments and how long each leads; the others play at kUnderLead of their volume.
struct LeadSound {
    const char* name;
    float seconds;  // [Units: s of unscaled time] about the clip's length
};
inline constexpr LeadSound kLeadSounds[] = {{"complete", 0.6f}, {"gameover", 0.5f}};
inline constexpr float kUnderLead = 0.3f;  // [Limits: 0..1]
// The volume an effect named `name` plays at, asked for at `volume`, at `now` [Units: s of
// unscaled time]; a leading sound starts its lead.
float MixedVolume(std::string_view name, float volume, float now);

}  // namespace GameSound

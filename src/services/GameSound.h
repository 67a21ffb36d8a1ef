#pragma once
// The game's sound effects, played by the moments they answer (platform::Audio does the
// rest: the switch, the page's first tap, the focus, and one start of a clip a frame, so a
// wall of bricks or a landing that throws twenty riders off is one sound, not a roar).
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

}  // namespace GameSound

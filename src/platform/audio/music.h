#pragma once
// The music under the game: a song's pattern (song.h) looped on the output's music clock, behind
// the same gates as the effects (the player's switch, the page's first gesture, the focus), and
// giving way to the effects while they sound, the more the louder they are. It knows no game:
// the game says which pattern and when. Nothing of it draws from the game's random source or
// reaches the headless result line: the recording backend keeps the music apart from the
// effects it counts.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/audio_backend.h"
#include "platform/audio/song.h"

namespace platform {

class Music {
public:
    // A pattern given up fades out over this long. [Units: s]
    static constexpr float kFadeSeconds = 0.25f;

    // Reads a song file. The same text as the song already loaded changes nothing (a scene
    // reload keeps the music going); another song stops the music. False with a message
    // naming the file and the place in it; the song loaded before stays.
    static bool LoadSong(const std::filesystem::path& file, std::string& error);
    static bool LoadSongText(std::string_view text, std::string_view where, std::string& error);
    static const Song* song();

    // Loops `pattern` from the next beat (the one playing goes on as it is when it is the same);
    // an unknown name is a warning and silence.
    static void Play(std::string_view pattern);
    // Fades the music out and stops it.
    static void Stop();
    // Once a frame, with the frame's unscaled length: starts, switches and fades patterns,
    // schedules the notes that fall due before the output's horizon, sets the ducking.
    static void Update(float deltaSeconds);

    // An effect started (Audio::Play tells): the music gives way while it sounds.
    static void HearEffect(SoundId sound, float volume, float pitch);
    // Audio's clips changed: measures each one's level, for the ducking.
    static void ClipsLoaded();

    // The pattern being scheduled, "" when none (a fade-out counts as none).
    static std::string_view playing();
    // What the ducking takes off now [Limits: 0..1], 1 with no effect sounding.
    static float duckGain();

    // Back to a fresh process's state; for tests (Audio::Reset calls it).
    static void Reset();
};

}  // namespace platform

#pragma once
// WAV files of the game's sounds: RIFF with 16-bit PCM or 8-bit mu-law samples, mono or stereo
// (stereo is mixed down), decoded to 16-bit mono.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/audio/audio_backend.h"

namespace platform {

// Larger than any effect the game needs; a bigger file is a mistake, not a sound. [Units: bytes]
inline constexpr uintmax_t kMaxWavBytes = 4u << 20;

// The clip's name is the file's stem. False with a message naming the file and what is wrong.
bool ReadWav(const std::filesystem::path& file, SoundClip& clip, std::string& error);
// The same from the file's bytes; `where` names it in messages.
bool ParseWav(std::string_view bytes, std::string_view where, SoundClip& clip, std::string& error);

}  // namespace platform

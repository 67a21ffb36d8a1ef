#pragma once
// Reading a whole file that a person or a tool handed us (content, an input script, a font)
// without trusting it: only a regular file, and only up to a size stated by the caller, so a
// link to /dev/zero cannot fill the memory and a FIFO cannot stall the game for ever.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The largest content document (a scene, a template, a clip, the materials) the game reads.
// The game's biggest is about 110 KB.
inline constexpr std::size_t kMaxContentFileBytes = 16u << 20;

// Reads the file into *text. On failure returns false with *error naming the path and the
// reason: missing, not a regular file (a folder, a FIFO, a device), larger than maxBytes, a
// read error.
bool ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* text, std::string* error);

// Text for an error message: the text itself when short, else its first maxBytes bytes and
// how long it was, so a huge token never floods a message.
std::string ClippedText(std::string_view text, std::size_t maxBytes = 60);

}  // namespace platform

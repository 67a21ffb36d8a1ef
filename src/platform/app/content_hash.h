#pragma once
// A fingerprint of a content folder: a replay is only good against the content it was
// recorded with, so it carries this and playback compares.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// 16 hex digits of a 64-bit FNV-1a hash over every regular file under `folder`, in the byte
// order of their relative paths, each path and its bytes. The same files give the same hash
// on every platform (the page's packed /content included). None, with *error naming the file,
// when a file cannot be read.
std::optional<std::string> ContentHash(const std::filesystem::path& folder, std::string* error);

}  // namespace platform

#pragma once
// Replacing a file so that it is either its old self or the whole new bytes, never a file cut
// short by a full disk or a killed game: the bytes go to a temporary file beside it, are on
// the disk before it takes the file's name, and a failure leaves no temporary behind. The
// temporary file is always a new one under a fresh name (a link planted where it goes is
// never followed), and the folder is synced after the rename, so the new name is on the disk.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// On failure returns false with *error saying "cannot write <file>: <why>"; the file is
// unchanged. The one failure after the rename, a folder that cannot be synced, says
// "cannot make sure <file> is on the disk".
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error);

}  // namespace platform

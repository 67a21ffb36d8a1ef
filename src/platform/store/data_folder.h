#pragma once
// Where the game keeps what it writes (preferences, saves): one folder per player account.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The override when given (a --data flag, a test); otherwise $XDG_DATA_HOME/stairrun when
// that is an absolute path, otherwise $HOME/.local/share/stairrun.
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& overrideFolder);

// Creates the folder and its parents when missing. On failure returns false and, when error
// is given, sets it to a message that names the folder and the reason.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error);

}  // namespace platform

#pragma once
// Where the game keeps what it writes (preferences, saves): one folder per player account.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The override when given (a --data flag, a test); otherwise $XDG_DATA_HOME/stairrun when
// that is an absolute path, otherwise $HOME/.local/share/stairrun.
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& overrideFolder);

// Creates the folder and its parents when missing. On failure returns false and, when error
// is given, sets it to a message that names the folder and the reason.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error);

// Held for as long as a game plays on a data folder (an advisory lock on a file in it), so that
// a second copy of the game on the same folder is refused rather than each overwriting the
// other's progress. The system lets go of it when the process ends, however it ends.
class DataFolderLock {
public:
    // The lock; none, with *error naming the folder, when another copy of the game holds it. A
    // folder where no lock file can be made (read-only) gives a lock that holds nothing: the
    // game cannot save there either.
    static std::unique_ptr<DataFolderLock> Take(const std::filesystem::path& folder, std::string* error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform

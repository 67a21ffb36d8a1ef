#include "platform/store/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <system_error>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr const char* kGameFolder = "stairrun";
constexpr const char* kLockFile = "stairrun.lock";

// An unset variable and an empty one mean the same to every desktop tool, so they do here.
std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path HomeFolder() {
    if (auto home = FromEnvironment("HOME")) return *home;
    // Some launchers and service managers start us without HOME; the account database still
    // knows where the player's home is.
    if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr) {
        return account->pw_dir;
    }
    std::error_code ignored;
    std::filesystem::path here = std::filesystem::current_path(ignored);
    return here.empty() ? std::filesystem::path(".") : here;
}

bool Fail(std::string* error, const std::filesystem::path& folder, const std::string& reason) {
    if (error != nullptr) *error = Concat("cannot create data folder ", folder.string(), ": ", reason);
    return false;
}

}  // namespace

std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& overrideFolder) {
    if (overrideFolder) return *overrideFolder;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and would make the folder depend on
    // where the game was started from, so it is ignored like other desktop programs do.
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / kGameFolder;
    return HomeFolder() / ".local" / "share" / kGameFolder;
}

bool EnsureFolder(const std::filesystem::path& folder, std::string* error) {
    if (folder.empty()) return Fail(error, folder, "no folder given");
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) return Fail(error, folder, code.message());
    // libc++ reports success when a plain file already sits at the path.
    if (!std::filesystem::is_directory(folder, code)) return Fail(error, folder, "a file of that name is in the way");
    return true;
}

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::filesystem::path& folder, std::string* error) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    (void)error;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));  // a page's storage is its own
#else
    const std::filesystem::path file = folder / kLockFile;
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (!held) return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
        *error = Concat("another copy of the game is playing on the data folder ", folder.string(),
                        ": close it first, or give this one another folder (--data-dir)");
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
#endif
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform

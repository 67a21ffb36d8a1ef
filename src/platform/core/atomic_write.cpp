#include "platform/core/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace platform {
namespace {

// Names to try before giving up: a clash means another writer, or a planted file, took one.
constexpr int kTemporaryAttempts = 16;

// A name nobody can have prepared: the process, a serial number and the clock, mixed.
std::string FreshToken() {
    static std::atomic<uint64_t> serial{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (serial.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(getpid()) << 40);
    // splitmix64's finaliser: every input bit reaches every output bit.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(x));
    return text;
}

// Creates a hidden temporary file beside `file` under a fresh name. O_EXCL and O_NOFOLLOW: a
// name that exists (a link planted there, pointing outside the folder) is never opened, so
// the bytes go nowhere but into a new file of ours. -1 with errno set when none can be made.
int CreateTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary = file.parent_path() / Concat(".", file.filename().string(), ".tmp-", getpid(), "-", FreshToken());
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The rename is only on the disk once the folder that holds the name is. A folder that cannot
// be opened for it (a file system without folders to sync) is left as it is.
bool SyncFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int syncErrno = errno;
    close(fd);
    errno = syncErrno;
    return synced;
}

bool WriteAll(int fd, std::string_view bytes) {
    // write may take only part of the bytes, so the rest is offered again.
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    // Only a file is replaced: renaming over /dev/full, say, would take the device's place.
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *error = Concat("cannot write ", file.string(), ": it is ",
                        S_ISDIR(info.st_mode) ? "a folder" : "not a regular file", ", not a file to replace");
        return false;
    }
    std::filesystem::path temporary;
    const int fd = CreateTemporaryBeside(file, temporary);
    if (fd < 0) {
        *error = Concat("cannot write ", file.string(), ": cannot make ", temporary.string(), ": ", std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        *error = Concat("cannot write ", file.string(), ": ", std::strerror(written ? errno : writeErrno));
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        *error = Concat("cannot write ", file.string(), ": cannot rename ", temporary.string(), " to it: ",
                        std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    if (!SyncFolderOf(file)) {
        *error = Concat("cannot make sure ", file.string(), " is on the disk: syncing its folder: ", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace platform

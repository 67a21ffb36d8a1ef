/*
 * Writes the bytes to a temporary file, syncs and closes it, then renames it over the target. Each
 * failure before the rename leaves the target as it was, and once the temporary is open, each
 * failure path unlinks it.
 */
#include "platform/core/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace platform {
namespace {

// Hidden, and named after the process, so two games writing the same file never share one.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
    return file.parent_path() / Concat(".", file.filename().string(), ".tmp-", getpid());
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
    // A target that does not exist yet fails stat and goes on to be created.
    if (stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *error = Concat("cannot write ", file.string(), ": it is ",
                        S_ISDIR(info.st_mode) ? "a folder" : "not a regular file", ", not a file to replace");
        return false;
    }
    const std::filesystem::path temporary = TemporaryBeside(file);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = Concat("cannot write ", file.string(), ": cannot make ", temporary.string(), ": ", std::strerror(errno));
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const int writeErrno = errno;
    // Closed even after a failed write, so the descriptor does not leak.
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
    return true;
}

}  // namespace platform

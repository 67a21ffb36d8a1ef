/*
 * Reads a regular file into a string under a byte limit, and shortens text for messages.
 * ReadBoundedFile opens first and then examines the open descriptor, checking the limit against
 * the reported size and again as data arrives.
 */
#include "platform/core/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

namespace platform {
namespace {

// Closes the file on each return path of ReadBoundedFile; copying is off because two owners would
// close it twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool Fail(std::string* error, const std::filesystem::path& path, std::string_view why) {
    *error = Concat(path.string(), ": ", why);
    return false;
}

}  // namespace

bool ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* text, std::string* error) {
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting;
    // the check below then refuses it.
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return Fail(error, path, Concat("cannot read the file: ", std::strerror(errno)));
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (fstat(file.get(), &info) != 0) return Fail(error, path, Concat("cannot read the file: ", std::strerror(errno)));
    if (!S_ISREG(info.st_mode)) return Fail(error, path, Concat("is ", KindOf(info.st_mode), ", not a file to read"));
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Fail(error, path, Concat("is ", info.st_size, " bytes, larger than the ", maxBytes, " this game reads"));
    }
    // Failures above leave *text as it was; a failure below can leave part of the file in it.
    text->clear();
    text->reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        // Only end of file counts as success; a short read just loops.
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return Fail(error, path, Concat("cannot read the file: ", std::strerror(errno)));
        }
        // The file may have grown since fstat.
        if (text->size() + static_cast<std::size_t>(got) > maxBytes) {
            return Fail(error, path, Concat("is larger than the ", maxBytes, " bytes this game reads"));
        }
        text->append(buffer, static_cast<std::size_t>(got));
    }
}

std::string ClippedText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[cut] exists because the text is longer than maxBytes. If byte 60 is the second of a
    // two-byte character, cut goes back to 59 and the character is dropped whole.
    std::size_t cut = maxBytes;
    // Never half a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return Concat(text.substr(0, cut), "... (", text.size(), " bytes)");
}

}  // namespace platform

#include "util/DataSaver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

using platform::Concat;
using platform::Log;

constexpr const char* kFolderName = "data";
constexpr const char* kExtension = ".txt";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Every character outside ASCII, however many bytes UTF-8 gives it, becomes one "?".
std::string ToAscii(const std::string& utf8) {
    std::string ascii;
    ascii.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ascii += c;
        } else if (byte >= 0xC0) {
            ascii += '?';  // the lead byte of a character; its continuation bytes are dropped
        }
    }
    return ascii;
}

std::string WithBackslashes(std::string text) {
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// Whether a relative path, once "." and ".." are resolved, still lies below its starting folder.
bool StaysInside(const fs::path& relative) {
    if (relative.has_root_path()) return false;
    const fs::path normal = relative.lexically_normal();
    return !normal.empty() && *normal.begin() != "..";
}

}  // namespace

std::optional<fs::path> DataSaver::PathOf(std::string_view dataFileName) {
    const std::string name(dataFileName);
    if (!platform::Engine::HasCurrent() || platform::Engine::Current().options().dataDir.empty()) {
        Log::Warning(Concat("DataSaver: no data folder is set, so \"", name, "\" cannot be kept"));
        return std::nullopt;
    }
    const fs::path relative = fs::path(name + kExtension);
    if (name.find('\0') != std::string::npos || !StaysInside(relative)) {
        Log::Warning(Concat("DataSaver: refused the file name \"", name, "\": it would lead outside the folder ",
                            (platform::Engine::Current().options().dataDir / kFolderName).string()));
        return std::nullopt;
    }
    return platform::Engine::Current().options().dataDir / kFolderName / relative;
}

void DataSaver::WriteText(const fs::path& file, const std::string& json) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) {
        Log::Warning(Concat("Error: cannot make the folder ", file.parent_path().string(), ": ", error.message()));
        return;
    }
    const std::string bytes = ToAscii(json);
    File out(std::fopen(file.c_str(), "wb"));
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() &&
                         std::fclose(out.release()) == 0;
    if (!written) Log::Warning(Concat("Error: cannot write ", file.string(), ": ", std::strerror(errno)));
}

std::optional<std::string> DataSaver::ReadText(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::nullopt;
    if (fs::is_directory(file, error)) {
        LogLoadFailure(file, "the path is a folder, not a file");
        return std::nullopt;
    }
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        LogLoadFailure(file, Concat("cannot open it: ", std::strerror(errno)));
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, count);
    if (std::ferror(in.get())) {
        LogLoadFailure(file, Concat("cannot read it: ", std::strerror(errno)));
        return std::nullopt;
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) > 127) c = '?';
    }
    return text;
}

void DataSaver::LogLoadFailure(const fs::path& file, std::string_view error) {
    Log::Warning(Concat("Failed To Load Data from: ", WithBackslashes(file.string())));
    Log::Warning(Concat("Error: ", error));
}

bool DataSaver::deleteData(std::string_view dataFileName) {
    const std::optional<fs::path> file = PathOf(dataFileName);
    if (!file) return false;
    std::error_code error;
    if (!fs::exists(*file, error)) return false;
    if (fs::is_directory(*file, error)) {
        Log::Warning(Concat("Failed To Delete Data: ", file->string(), " is a folder, not a file"));
        return false;
    }
    if (!fs::remove(*file, error)) {
        Log::Warning(Concat("Failed To Delete Data: ", file->string(), ": ", error.message()));
        return false;
    }
    return true;
}

#include "util/DataSaver.h"

#include <system_error>

#include "platform/core/atomic_write.h"
#include "platform/core/bounded_read.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

using platform::Concat;
using platform::Log;

constexpr const char* kFolderName = "data";
constexpr const char* kExtension = ".txt";

// A saved value is a small text; a file beyond this is not one of ours.
constexpr std::size_t kMaxFileBytes = 16u << 20;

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

// Whether the file, once every link on its way is followed, is still below the folder (which
// may itself be a link, say to where the page keeps its files).
bool LeadsInside(const fs::path& folder, const fs::path& file) {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) return false;
    const fs::path real = fs::weakly_canonical(file, error);
    if (error) return false;
    const fs::path inside = real.lexically_relative(root);
    return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

}  // namespace

std::optional<fs::path> DataSaver::PathOf(std::string_view dataFileName) {
    const std::string name(dataFileName);
    if (!platform::Engine::HasCurrent() || platform::Engine::Current().options().dataDir.empty()) {
        Log::Warning(Concat("DataSaver: no data folder is set, so \"", name, "\" cannot be kept"));
        return std::nullopt;
    }
    const fs::path relative = fs::path(name + kExtension);
    const fs::path folder = platform::Engine::Current().options().dataDir / kFolderName;
    if (name.find('\0') != std::string::npos || !StaysInside(relative)) {
        Log::Warning(Concat("DataSaver: refused the file name \"", name, "\": it would lead outside the folder ",
                            folder.string()));
        return std::nullopt;
    }
    if (!LeadsInside(folder, folder / relative)) {
        Log::Warning(Concat("DataSaver: refused the file name \"", name, "\": a link leads it outside the folder ",
                            folder.string()));
        return std::nullopt;
    }
    return folder / relative;
}

void DataSaver::WriteText(const fs::path& file, const std::string& json) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) {
        Log::Warning(Concat("Error: cannot make the folder ", file.parent_path().string(), ": ", error.message()));
        return;
    }
    // Never in place: a write that fails halfway would destroy the value saved before it.
    std::string failure;
    if (!platform::WriteFileAtomically(file, ToAscii(json), &failure)) Log::Warning(Concat("Error: ", failure));
}

std::optional<std::string> DataSaver::ReadText(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::nullopt;
    if (fs::is_directory(file, error)) {
        LogLoadFailure(file, "the path is a folder, not a file");
        return std::nullopt;
    }
    std::string text;
    std::string failure;
    if (!platform::ReadBoundedFile(file, kMaxFileBytes, &text, &failure)) {
        LogLoadFailure(file, failure);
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

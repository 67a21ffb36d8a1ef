#pragma once
// What the fuzz targets share: silence (a target reports findings by crashing, not by
// printing every rejected input's message) and a scratch folder of their own, emptied before
// each input.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace fuzz {

inline void MuteLogs() {
    static const bool muted = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)muted;
}

// A folder of this process's own, removed when it exits.
class ScratchFolder {
public:
    ScratchFolder() {
        // In memory where the system offers a memory file system: the store syncs every write,
        // which on a disk would take most of the time.
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm", ec)
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "stairrun-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The scratch folder, made empty on every call.
inline const std::filesystem::path& FreshScratchFolder() {
    static const ScratchFolder folder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    return folder.path();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A property of the code under test that does not hold: a finding, with the input kept by
// libFuzzer as the artifact.
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

#include "platform/app/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

void Mix(uint64_t& hash, const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= kFnvPrime;
    }
}

// A separator no path or file contains at that place, so "ab"+"c" and "a"+"bc" differ.
void MixLength(uint64_t& hash, uint64_t size) {
    for (int i = 0; i < 8; ++i) {
        const char byte = static_cast<char>((size >> (8 * i)) & 0xFF);
        Mix(hash, &byte, 1);
    }
}

bool MixFile(uint64_t& hash, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    MixLength(hash, bytes.size());
    Mix(hash, bytes.data(), bytes.size());
    return true;
}

}  // namespace

std::optional<std::string> ContentHash(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), folder, ec).generic_string());
    }
    if (ec) {
        if (error) *error = "cannot list the content folder " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    uint64_t hash = kFnvOffset;
    for (const std::string& name : files) {
        MixLength(hash, name.size());
        Mix(hash, name.data(), name.size());
        if (!MixFile(hash, folder / name)) {
            if (error) *error = "cannot read " + (folder / name).string() + " to fingerprint the content";
            return std::nullopt;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
}

}  // namespace platform

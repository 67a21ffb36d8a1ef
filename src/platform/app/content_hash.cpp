#include "platform/app/content_hash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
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

// One read of the whole file: a byte-by-byte stream iterator took longer than the hash itself.
bool MixFile(uint64_t& hash, const std::filesystem::path& file, std::vector<char>& bytes) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    bytes.clear();
    char chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return false;
    MixLength(hash, bytes.size());
    Mix(hash, bytes.data(), bytes.size());
    return true;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The scripts that write content and the notes beside it are not read by the game, and the
// page leaves them out of its packed copy: counting them would tell the page's content from the
// same content natively.
bool IsToolFile(const std::string& relative) {
    return EndsWith(relative, ".py") || EndsWith(relative, ".pyc") || EndsWith(relative, ".md") ||
           relative.find("__pycache__/") != std::string::npos;
}

}  // namespace

std::optional<std::string> ContentHash(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Lexically: the listing's paths all start with the folder, and relative() would resolve
        // every link on both paths for each file.
        std::string relative = it->path().lexically_relative(folder).generic_string();
        if (!IsToolFile(relative)) files.push_back(std::move(relative));
    }
    if (ec) {
        if (error) *error = "cannot list the content folder " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    uint64_t hash = kFnvOffset;
    std::vector<char> bytes;
    for (const std::string& name : files) {
        MixLength(hash, name.size());
        Mix(hash, name.data(), name.size());
        if (!MixFile(hash, folder / name, bytes)) {
            if (error) *error = "cannot read " + (folder / name).string() + " to fingerprint the content";
            return std::nullopt;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
}

}  // namespace platform

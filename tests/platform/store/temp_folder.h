#pragma once
// The store tests' temporary folder (the shared one of tests/support) and whole-file reads
// and writes.
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace test::store {

using test::TempFolder;

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test::store

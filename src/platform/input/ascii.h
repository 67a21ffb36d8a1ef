#pragma once
// Case-insensitive matching for the words players and testers type (key names, script
// verbs). ASCII only: every word we accept is ASCII, and locale rules must not change
// what a script means.
#include <cstddef>
#include <string_view>

namespace platform::input_detail {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace platform::input_detail

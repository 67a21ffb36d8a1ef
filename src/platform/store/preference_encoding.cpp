/*
 * Turns a typed preference into one line of tagged text and back. The tag in front ("i:", "f:" or
 * "s:") keeps the type, so reading never has to guess it from the digits. Texts are escaped so
 * that arbitrary bytes fit a storage that takes just valid UTF-8 without NUL, and CharacterLength
 * is the shared judge of what is valid. Decoding is strict: text that does not parse to its end
 * gives nothing, with the reason in *why.
 */
#include "platform/store/preference_encoding.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 character at bytes[at] (the table of well-formed byte
// sequences in the Unicode standard: no overlong forms, no surrogates, nothing past U+10FFFF),
// or 0 when there is none there.
size_t CharacterLength(std::string_view bytes, size_t at) {
    // Past the end this reads as 0, which is no continuation byte, so a character cut off by the
    // end of the text fails the range checks without a separate length test.
    auto byte = [&](size_t offset) -> unsigned char {
        return at + offset < bytes.size() ? static_cast<unsigned char>(bytes[at + offset]) : 0;
    };
    auto continues = [&](size_t count) {
        for (size_t i = 1; i <= count; ++i) {
            if (!InRange(byte(i), 0x80, 0xbf)) return false;
        }
        return true;
    };
    const unsigned char lead = byte(0);
    // NUL counts as a character of length 1 here; callers that must not let it through test for it
    // themselves.
    if (lead < 0x80) return 1;
    if (InRange(lead, 0xc2, 0xdf)) return continues(1) ? 2 : 0;
    if (lead == 0xe0) return InRange(byte(1), 0xa0, 0xbf) && continues(2) ? 3 : 0;
    // Tested before the wider e1 to ef range, which contains ed. The bytes ed a0 80 would spell a
    // surrogate; a0 is above 9f, so the result is 0.
    if (lead == 0xed) return InRange(byte(1), 0x80, 0x9f) && continues(2) ? 3 : 0;
    if (InRange(lead, 0xe1, 0xef)) return continues(2) ? 3 : 0;
    if (lead == 0xf0) return InRange(byte(1), 0x90, 0xbf) && continues(3) ? 4 : 0;
    if (lead == 0xf4) return InRange(byte(1), 0x80, 0x8f) && continues(3) ? 4 : 0;
    if (InRange(lead, 0xf1, 0xf3)) return continues(3) ? 4 : 0;
    return 0;
}

// Capital digits are refused, as the encoder writes small ones.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

std::optional<StoredPreference> DecodeInt(std::string_view digits, std::string* why) {
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error == std::errc::result_out_of_range) {
        *why = "the integer is out of range";
        return std::nullopt;
    }
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 but leaves stop
    // short of the end and is refused. Leading blanks and a plus sign are refused as well.
    if (digits.empty() || error != std::errc() || stop != end) {
        *why = "not an integer after \"i:\"";
        return std::nullopt;
    }
    return StoredPreference(value);
}

// strtof reads the decimal point of the C locale, which is "." as long as nothing calls
// setlocale; the game never does.
std::optional<StoredPreference> DecodeFloat(std::string_view digits, std::string* why) {
    const std::string text(digits);  // strtof needs the NUL after the digits
    // strtof skips leading blanks and stops at a NUL inside the text: neither is something we write.
    const bool clean = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) &&
                       text.find('\0') == std::string::npos;
    char* stop = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value could
    // be mistaken for a new one.
    errno = 0;
    const float value = clean ? std::strtof(text.c_str(), &stop) : 0.0f;
    if (!clean || stop != text.c_str() + text.size()) {
        *why = "not a number after \"f:\"";
        return std::nullopt;
    }
    if (std::isnan(value)) {
        *why = "the number is NaN";
        return std::nullopt;
    }
    // ERANGE alone is not enough, since a result too small for a float may set it too and is
    // accepted. An infinity spelled out as "inf" sets no ERANGE and reads back as infinity.
    if (errno == ERANGE && std::isinf(value)) {
        *why = "the number is out of range";
        return std::nullopt;
    }
    return StoredPreference(static_cast<double>(value));
}

std::optional<StoredPreference> DecodeText(std::string_view text, std::string* why) {
    std::optional<std::string> bytes = DecodeStorageText(text);
    if (!bytes) {
        *why = "the text after \"s:\" is not in the store's escaped form";
        return std::nullopt;
    }
    return StoredPreference(std::move(*bytes));
}

}  // namespace

std::string FormatPreferenceFloat(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // a decimal comma would not read back
    // Nine significant digits are enough for any finite float to read back as the same value: 0.1f
    // is written as 0.100000001.
    out << std::setprecision(std::numeric_limits<float>::max_digits10) << value;
    return out.str();
}

std::string EncodeStorageText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const char byte = bytes[at];
        // The backslash and NUL are tested before CharacterLength, which would pass both as plain
        // characters. The backslash must be doubled, or decoding would take it for the start of an
        // escape.
        if (byte == '\\') {
            text += "\\\\";
            ++at;
        } else if (byte == '\0') {
            text += "\\0";
            ++at;
        } else if (size_t length = CharacterLength(bytes, at); length > 0) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            // One bad byte is escaped and the scan resumes at the next, so valid characters after
            // it stay readable. The byte ff becomes \xff. The unsigned value keeps the table index
            // from going negative.
            const auto value = static_cast<unsigned char>(byte);
            text += "\\x";
            text += kHexDigits[value >> 4];
            text += kHexDigits[value & 0xf];
            ++at;
        }
    }
    return text;
}

// True for an empty text. Backslashes pass, since this checks raw text and not the escaped form.
bool IsStorageText(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = CharacterLength(bytes, at);
        if (length == 0 || bytes[at] == '\0') return false;
        at += length;
    }
    return true;
}

std::optional<std::string> DecodeStorageText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text[at] != '\\') {
            const size_t length = CharacterLength(text, at);
            if (length == 0 || text[at] == '\0') return std::nullopt;
            bytes.append(text.substr(at, length));
            at += length;
            continue;
        }
        const char escaped = at + 1 < text.size() ? text[at + 1] : '?';
        if (escaped == '\\' || escaped == '0') {
            bytes += escaped == '0' ? '\0' : '\\';
            at += 2;
            continue;
        }
        const int high = at + 2 < text.size() ? HexValue(text[at + 2]) : -1;
        const int low = at + 3 < text.size() ? HexValue(text[at + 3]) : -1;
        // Both digits are required: "\x4" is refused, while "\x41" gives the byte 0x41, even
        // though the encoder would have written that one as a plain letter.
        if (escaped != 'x' || high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        at += 4;
    }
    return bytes;
}

std::string EncodePreference(const StoredPreference& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return "i:" + std::to_string(*number);
    // The real is narrowed to float before writing, so digits beyond float precision are not kept.
    if (const auto* real = std::get_if<double>(&value)) return "f:" + FormatPreferenceFloat(static_cast<float>(*real));
    return "s:" + EncodeStorageText(std::get<std::string>(value));
}

std::optional<StoredPreference> DecodePreference(std::string_view text, std::string* why) {
    // Text too short for a tag falls to the default case. A bare "s:" is a valid empty text, while
    // a bare "i:" or "f:" is refused by its decoder.
    const char tag = text.size() >= 2 && text[1] == ':' ? text[0] : '?';
    const std::string_view rest = text.size() >= 2 ? text.substr(2) : std::string_view();
    switch (tag) {
        case 'i': return DecodeInt(rest, why);
        case 'f': return DecodeFloat(rest, why);
        case 's': return DecodeText(rest, why);
        default: *why = "no type tag (\"i:\", \"f:\" or \"s:\") in front"; return std::nullopt;
    }
}

}  // namespace platform

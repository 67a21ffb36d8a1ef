#pragma once
// Preferences as text, for stores that can only keep strings (the browser's local storage):
// each value carries its type, so a text "3" never comes back as the number 3, and floats
// come back bit for bit.
//
//     i:-42            an integer, in decimal
//     f:0.100000001    a float, with enough digits to read back the same float (also inf, -inf)
//     s:any text       a text, written as EncodeStorageText writes it
//
// Keys are written with EncodeStorageText too.
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/preference_backend.h"

namespace platform {

// A float with max_digits10 significant digits and a decimal point whatever the locale:
// strtof gives back the same float. The same text FormatEntries prints.
std::string FormatPreferenceFloat(float value);

// Browser storage keeps UTF-16 strings and the page's glue stops at a NUL byte, so any byte
// string is made into valid UTF-8 without NUL: a backslash becomes "\\", a NUL "\0", and a
// byte that is not part of a well-formed UTF-8 character "\xHH" (two lower-case hex digits).
// Everything else, non-ASCII text included, is kept as it is, so the stored text stays readable.
std::string EncodeStorageText(std::string_view bytes);
// True when the bytes can go into browser storage as they are: valid UTF-8 without NUL.
bool IsStorageText(std::string_view bytes);
// The bytes back, or nothing when the text is not one EncodeStorageText writes (an unknown
// or cut escape, a raw NUL, malformed UTF-8).
std::optional<std::string> DecodeStorageText(std::string_view text);

std::string EncodePreference(const StoredPreference& value);
// The value back, or nothing with *why saying what is wrong: an unknown type tag, a number
// with anything around it or out of range, a NaN, a text DecodeStorageText refuses.
std::optional<StoredPreference> DecodePreference(std::string_view text, std::string* why);

}  // namespace platform

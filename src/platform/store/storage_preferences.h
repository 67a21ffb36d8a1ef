#pragma once
// Preferences kept in a StringStorage, one storage key per preference: what the web build
// keeps in the browser's local storage, testable natively over a map.
#include <memory>
#include <string>

#include "platform/store/preference_backend.h"
#include "platform/store/string_storage.h"

namespace platform {

// Where the web build keeps the player's preferences in local storage; each key is this
// prefix and the preference's key as EncodeStorageText writes it, each value as
// EncodePreference writes it (preference_encoding.h).
inline constexpr const char* kBrowserPreferencePrefix = "stairrun:prefs:";

// Reads every value under prefix once; from then on reads come from memory and each change
// is in storage before the call returns. Never fails, like the native store:
// - a stored value or key that cannot be decoded (damaged, or not ours) is logged as an error
//   naming it and left alone in storage, ignored;
// - when storage refuses a write, at open (a probe) or later (out of quota, private mode),
//   the error is logged once and the values live on in memory for this session only
//   (persistent() turns false); what was readable is kept.
std::unique_ptr<PreferenceBackend> OpenStoragePreferences(std::unique_ptr<StringStorage> storage, std::string prefix);

}  // namespace platform

/*
 * Checks and words typed key-value access on top of a PreferenceBackend, which does the actual
 * keeping. Reads go through Lookup, then test the stored type, and fall back to the caller's value
 * with a logged message when nothing usable is there. Writes go straight to the backend, singly or
 * as a batch gathered in PreferenceChanges and handed over by Apply. Backend failures end in the
 * log, not in a return value, so callers carry on. Repeated read messages are held back through
 * the shared set warned_.
 */
#include "platform/store/preference_store.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/store/preference_backend.h"
#include "platform/store/preference_encoding.h"

namespace platform {
namespace {

// Used where there is no fallback to name. Unlike Lookup it keeps no record of what it logged, so
// a read that keeps failing is logged at each call.
std::optional<StoredPreference> Find(const PreferenceBackend& backend, std::string_view key) {
    std::string error;
    std::optional<StoredPreference> value = backend.Find(key, &error);
    if (!error.empty()) Log::Error(Concat("preferences: cannot read '", key, "' from ", backend.Where(), ": ", error));
    return value;
}

// The stored value as a message shows it.
std::string Describe(const StoredPreference& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return Concat("the integer ", *number);
    if (const auto* real = std::get_if<double>(&value)) {
        // Narrowed to float first, so the message shows the number GetFloat would return.
        return Concat("the number ", FormatPreferenceFloat(static_cast<float>(*real)));
    }
    return Concat("the text \"", ClippedText(std::get<std::string>(value)), "\"");
}

// Texts are passed on whole here, while Describe clips them for messages.
PreferenceStore::Entry MakeEntry(std::string key, const StoredPreference& value) {
    using Type = PreferenceStore::Type;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return {std::move(key), Type::Int, std::to_string(*number)};
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return {std::move(key), Type::Float, FormatPreferenceFloat(static_cast<float>(*real))};
    }
    return {std::move(key), Type::String, std::get<std::string>(value)};
}

// Keeps keys unique within a batch: a repeated key overwrites the value in its first position.
// Setting a=1, b=2, then a=3 leaves a=3, b=2. The scan is linear, which suits small batches.
void Put(std::vector<StoredEntry>& entries, std::string_view key, StoredPreference value) {
    for (StoredEntry& entry : entries) {
        if (entry.key == key) {
            entry.value = std::move(value);
            return;
        }
    }
    entries.push_back({std::string(key), std::move(value)});
}

}  // namespace

void PreferenceChanges::SetInt(std::string_view key, int value) { Put(entries_, key, std::int64_t{value}); }

// A refused NaN leaves the batch as it was: an earlier value for the key stays in it, and the
// other changes can still be applied. Infinities pass.
void PreferenceChanges::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Error(Concat("preferences: not saving '", key, "': the value is not a number"));
        return;
    }
    Put(entries_, key, static_cast<double>(value));
}

void PreferenceChanges::SetString(std::string_view key, std::string_view value) {
    Put(entries_, key, std::string(value));
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
    return OpenOn(file, OpenPlatformPreferences(file));
}

// The backend must not be null, since the methods use it unchecked. The constructor is private, so
// std::make_unique could not reach it; hence the plain new.
std::unique_ptr<PreferenceStore> PreferenceStore::OpenOn(std::filesystem::path file,
                                                         std::unique_ptr<PreferenceBackend> backend) {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(file), std::move(backend)));
}

PreferenceStore::PreferenceStore(std::filesystem::path file, std::unique_ptr<PreferenceBackend> backend)
    : file_(std::move(file)), backend_(std::move(backend)) {}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::persistent() const { return backend_->persistent(); }

std::string PreferenceStore::TakeSavingStopped() {
    if (savingStoppedTold_) return {};
    std::string why = backend_->savingStopped();
    // The flag is set only once there is a reason to hand out, so calls made while saving still
    // works do not use up the single report.
    savingStoppedTold_ = !why.empty();
    return why;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    std::optional<StoredPreference> stored = Lookup(key, std::to_string(fallback));
    if (!stored) return fallback;
    const std::int64_t* value = std::get_if<std::int64_t>(&*stored);
    if (value == nullptr) {
        // Not an early return: this branch and the next both drop to the fallback at the end.
        WarnUnusable(key, Concat(Describe(*stored), ", not an integer"), std::to_string(fallback));
    } else if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        WarnUnusable(key, Concat(Describe(*stored), ", beyond the range of an integer"), std::to_string(fallback));
    } else {
        return static_cast<int>(*value);
    }
    return fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    std::optional<StoredPreference> stored = Lookup(key, FormatPreferenceFloat(fallback));
    if (!stored) return fallback;
    // Only a stored real counts. An integer 3 is not widened to 3.0; it is reported as "the
    // integer 3, not a float".
    if (const double* value = std::get_if<double>(&*stored)) return static_cast<float>(*value);
    WarnUnusable(key, Concat(Describe(*stored), ", not a float"), FormatPreferenceFloat(fallback));
    return fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    std::optional<StoredPreference> stored = Lookup(key, Concat("\"", ClippedText(fallback), "\""));
    if (!stored) return std::string(fallback);
    // The optional is a local copy, so its text can be moved out without touching what the backend
    // holds.
    if (std::string* value = std::get_if<std::string>(&*stored)) return std::move(*value);
    WarnUnusable(key, Concat(Describe(*stored), ", not a text"), Concat("\"", ClippedText(fallback), "\""));
    return std::string(fallback);
}

// The fallback arrives already formatted and serves only the message. A missing key returns
// nothing silently; a failed read also returns nothing but is logged, so getters treat both alike.
std::optional<StoredPreference> PreferenceStore::Lookup(std::string_view key, const std::string& fallback) const {
    std::string error;
    std::optional<StoredPreference> value = backend_->Find(key, &error);
    if (!error.empty()) {
        std::string message = Concat("preferences: cannot read '", key, "' from ", backend_->Where(), ": ", error,
                                     "; reading ", fallback, " instead");
        // The whole message is the key for repeats, so a different error or fallback for the same
        // key is logged again.
        if (warned_.insert(message).second) Log::Error(message);
    }
    return value;
}

void PreferenceStore::WarnUnusable(std::string_view key, const std::string& holds, const std::string& fallback) const {
    std::string message = Concat("preferences: '", key, "' in ", backend_->Where(), " holds ", holds, "; reading ",
                                 fallback, " instead");
    // Once per key and value: some keys are read at every scene load.
    if (warned_.insert(message).second) Log::Warning(message);
}

// True for a value of any type, so a key can exist and GetInt still return its fallback. A failed
// read counts as absent.
bool PreferenceStore::HasKey(std::string_view key) const { return Find(*backend_, key).has_value(); }

void PreferenceStore::SetInt(std::string_view key, int value) {
    if (auto error = backend_->Save(key, StoredPreference(std::int64_t{value}))) {
        Log::Error(Concat("preferences: cannot save '", key, "' to ", backend_->Where(), ": ", *error));
    }
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // Returning before Save leaves the value stored earlier under this key in place.
    if (std::isnan(value)) {
        Log::Error(Concat("preferences: not saving '", key, "' to ", backend_->Where(), ": the value is not a number"));
        return;
    }
    // float to double is exact, and so is the way back, so the float's bits survive.
    if (auto error = backend_->Save(key, StoredPreference(static_cast<double>(value)))) {
        Log::Error(Concat("preferences: cannot save '", key, "' to ", backend_->Where(), ": ", *error));
    }
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (auto error = backend_->Save(key, StoredPreference(std::string(value)))) {
        Log::Error(Concat("preferences: cannot save '", key, "' to ", backend_->Where(), ": ", *error));
    }
}

void PreferenceStore::Apply(const PreferenceChanges& changes) {
    // An empty batch never reaches the backend.
    if (changes.empty()) return;
    if (auto error = backend_->SaveAll(changes.entries())) {
        std::string keys;
        // Since SaveAll keeps all or nothing, the message names every key in the batch, for
        // example 'level', 'diamonds'.
        for (const StoredEntry& entry : changes.entries()) keys += Concat(keys.empty() ? "'" : ", '", entry.key, "'");
        Log::Error(Concat("preferences: cannot save ", keys, " to ", backend_->Where(), ": ", *error));
    }
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto error = backend_->Erase(key)) {
        Log::Error(Concat("preferences: cannot delete '", key, "' from ", backend_->Where(), ": ", *error));
    }
}

void PreferenceStore::DeleteAll() {
    if (auto error = backend_->EraseAll()) {
        Log::Error(Concat("preferences: cannot delete every key from ", backend_->Where(), ": ", *error));
    }
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
    std::string error;
    std::vector<StoredEntry> stored = backend_->List(&error);
    // Logged but not fatal: the entries that could be read are still returned, so the result may
    // be partial.
    if (!error.empty()) Log::Error(Concat("preferences: cannot list the keys in ", backend_->Where(), ": ", error));
    std::vector<Entry> entries;
    entries.reserve(stored.size());
    for (StoredEntry& entry : stored) entries.push_back(MakeEntry(std::move(entry.key), entry.value));
    return entries;
}

// An integer 7 under "level" becomes the line "level=7". Order comes from the backend's sorted
// listing, and an empty store gives an empty string.
std::string FormatEntries(const PreferenceStore& store) {
    std::string text;
    for (const PreferenceStore::Entry& entry : store.Entries()) {
        text += entry.key;
        text += '=';
        text += entry.value;
        text += '\n';
    }
    return text;
}

}  // namespace platform

#pragma once
// Where a PreferenceStore keeps its values: an SQLite file on a desktop, the browser's
// storage in a page, a test's fake. The store owns the rules every platform shares (no
// conversion between types, NaN refused, the format of entries, the wording of errors); a
// backend only keeps typed values under keys.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// What a key holds: an integer, a real or a text. Ints are set as int but kept wider, so
// that a value written by hand beyond int's range reads as absent rather than wrapped.
using StoredPreference = std::variant<std::int64_t, double, std::string>;

struct StoredEntry {
    std::string key;
    StoredPreference value;
};

class PreferenceBackend {
public:
    virtual ~PreferenceBackend() = default;

    // What error messages name as the place of the values: a file's path, the browser's storage.
    virtual std::string Where() const = 0;
    // False while the values last only until the game closes.
    virtual bool persistent() const = 0;
    // Why changes stopped reaching the place of the values, empty while they do; empty too for
    // a backend in memory by design (a replay's, a test's).
    virtual std::string savingStopped() const { return {}; }

    // The value under key, if any. When the read itself fails: nothing, and *error says why.
    virtual std::optional<StoredPreference> Find(std::string_view key, std::string* error) const = 0;
    // Each returns the reason when the change could not be kept, nothing on success. A backend
    // that can keep the change in memory instead says so itself, once, and returns nothing.
    virtual std::optional<std::string> Save(std::string_view key, const StoredPreference& value) = 0;
    // Every entry or none of them: values that only make sense together (a level and the
    // diamonds earned in it) never end up half saved, whenever the game is killed.
    virtual std::optional<std::string> SaveAll(const std::vector<StoredEntry>& entries) = 0;
    virtual std::optional<std::string> Erase(std::string_view key) = 0;
    virtual std::optional<std::string> EraseAll() = 0;
    // Every entry, sorted by key (byte order). A failing listing gives what it could read
    // and sets *error.
    virtual std::vector<StoredEntry> List(std::string* error) const = 0;
};

// The platform's own backend for a store at `file`: SQLite natively (preference_store_sqlite.cpp),
// the browser's storage in the web build (preference_store_web.cpp). Never null and never
// fails: a place that cannot be used is logged and gives a session-only backend.
std::unique_ptr<PreferenceBackend> OpenPlatformPreferences(const std::filesystem::path& file);

}  // namespace platform

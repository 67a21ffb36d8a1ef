#pragma once
// The player's preferences (settings, best scores, unlocked things): a small key-value store
// kept in an SQLite file in the data folder (in the browser: the page's local storage), so a
// crash or a killed app never loses a value that was already set.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/preference_backend.h"

namespace platform {


// Values that belong together, saved in one step that keeps all of them or none (see
// PreferenceStore::Apply). A later Set of the same key replaces the earlier one.
class PreferenceChanges {
public:
    void SetInt(std::string_view key, int value);
    // A NaN is refused here, with an error, as PreferenceStore::SetFloat refuses it.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool empty() const { return entries_.empty(); }
    const std::vector<StoredEntry>& entries() const { return entries_; }

private:
    std::vector<StoredEntry> entries_;
};

// The store's file name inside the data folder.
inline constexpr const char* kPreferenceFileName = "prefs.sqlite";

class PreferenceStore {
public:
    enum class Type { Int, Float, String };

    struct Entry {
        std::string key;
        Type type;
        std::string value;  // as FormatEntries prints it
    };

    // Never fails, so the game always starts. A file that is damaged or not ours is logged as
    // an error, kept beside the original as "<file>.corrupt-YYYYMMDD-HHMMSS[-N]", and replaced
    // by an empty store. When nothing can be written at the path, the error is logged and the
    // store lives in memory for this session only (persistent() is false); a readable file's
    // values are still loaded into it. The folder must exist (see EnsureFolder).
    // In the browser the values live in the page's storage whatever the path; the path only
    // stays what file() gives.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
    // A store over a backend made by the caller (see preference_backend.h), e.g. a test's.
    static std::unique_ptr<PreferenceStore> OpenOn(std::filesystem::path file,
                                                   std::unique_ptr<PreferenceBackend> backend);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    bool persistent() const;
    const std::filesystem::path& file() const { return file_; }
    // Why the player's changes stopped reaching the saved values (at open or during play),
    // given once: the first call after saving stopped has it, every later one is empty, so the
    // game tells the player once. Never for a store that is in memory by design (a replay's).
    std::string TakeSavingStopped();

    // The stored value when the key holds one of that type, else the fallback: no conversion
    // between types, so a text "3" never reads as the number 3. A value of another type, or an
    // integer beyond int, is damage: a warning names the key, the value and the fallback.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;

    // Each write is on disk before it returns (a few milliseconds on a phone): save settings
    // when the player confirms them, not on every frame of a slider drag. When the place stops
    // taking writes during the session (a full disk), the store says so once and keeps its
    // values, and every later change, in memory until the game closes (persistent() turns false). A NaN is refused: SQLite would store it as NULL, and no
    // platform could read it back as the number it was.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Every change in one transaction: a killed game keeps either all of them or none.
    void Apply(const PreferenceChanges& changes);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its type and value, sorted by key (byte order).
    std::vector<Entry> Entries() const;

private:
    PreferenceStore(std::filesystem::path file, std::unique_ptr<PreferenceBackend> backend);
    // The backend's value; a failing read is logged with what is read instead.
    std::optional<StoredPreference> Lookup(std::string_view key, const std::string& fallback) const;
    void WarnUnusable(std::string_view key, const std::string& holds, const std::string& fallback) const;

    std::filesystem::path file_;
    std::unique_ptr<PreferenceBackend> backend_;
    mutable std::set<std::string> warned_;
    bool savingStoppedTold_ = false;
};

// One "key=value" line per key, sorted; floats with enough digits to read back the same
// float. Used by the game's --prefs flag.
std::string FormatEntries(const PreferenceStore& store);

}  // namespace platform

#pragma once
// The player's preferences (settings, best scores, unlocked things): a small key-value store
// kept in an SQLite file in the data folder, so a crash or a killed app never loses a value
// that was already set.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/sqlite_handle.h"

namespace platform {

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
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    bool persistent() const { return persistent_; }
    const std::filesystem::path& file() const { return file_; }

    // The stored value when the key holds one of that type, else the fallback: no conversion
    // between types, so a text "3" never reads as the number 3.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;

    // Each write is on disk before it returns (a few milliseconds on a phone): save settings
    // when the player confirms them, not on every frame of a slider drag. A failing write is
    // logged and otherwise ignored. A NaN is refused, since SQLite would store it as NULL.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its type and value, sorted by key (byte order).
    std::vector<Entry> Entries() const;

private:
    PreferenceStore(std::filesystem::path file, SqliteDatabase db, bool persistent);

    SqliteStatement Prepare(const char* sql) const;
    template <class BindValue>
    void Save(std::string_view key, BindValue bindValue);

    std::filesystem::path file_;
    SqliteDatabase db_;
    bool persistent_;
    SqliteStatement lookup_;
    SqliteStatement save_;
    SqliteStatement erase_;
    SqliteStatement eraseAll_;
    SqliteStatement list_;
};

// One "key=value" line per key, sorted; floats with enough digits to read back the same
// float. Used by the game's --prefs flag.
std::string FormatEntries(const PreferenceStore& store);

}  // namespace platform

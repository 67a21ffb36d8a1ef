#include "platform/store/storage_preferences.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/log.h"
#include "platform/store/preference_encoding.h"

namespace platform {
namespace {

// Written and removed at open, before the values are read, to learn whether storage takes
// writes at all. No key written by EncodeStorageText has a backslash followed by 'p', so it
// never stands for a preference.
constexpr const char* kProbeName = "\\probe";
// Damaged values are quoted in messages only this far.
constexpr size_t kQuotedBytes = 60;

std::string Quoted(std::string_view text) {
    if (text.size() <= kQuotedBytes) return Concat("\"", text, "\"");
    return Concat("\"", text.substr(0, kQuotedBytes), "...\" (", text.size(), " bytes)");
}

class StoragePreferences final : public PreferenceBackend {
public:
    StoragePreferences(std::unique_ptr<StringStorage> storage, std::string prefix)
        : storage_(std::move(storage)),
          prefix_(std::move(prefix)),
          where_(Concat(storage_->Name(), " under \"", prefix_, "\"")) {
        Probe();
        Load();
    }

    std::string Where() const override { return where_; }
    bool persistent() const override { return persistent_; }

    std::optional<StoredPreference> Find(std::string_view key, std::string* /*error*/) const override {
        auto found = values_.find(std::string(key));
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }

    std::optional<std::string> Save(std::string_view key, const StoredPreference& value) override {
        values_[std::string(key)] = value;
        std::string error;
        if (persistent_ && !storage_->Set(StorageKey(key), EncodePreference(value), &error)) {
            GoSessionOnly(Concat("save '", key, "' to"), error);
        }
        return std::nullopt;
    }

    // Local storage has no transaction across keys: the entries go one after another within
    // this call, so only a page closed in the middle of the call could keep some of them.
    std::optional<std::string> SaveAll(const std::vector<StoredEntry>& entries) override {
        for (const StoredEntry& entry : entries) Save(entry.key, entry.value);
        return std::nullopt;
    }

    std::optional<std::string> Erase(std::string_view key) override {
        values_.erase(std::string(key));
        std::string error;
        if (persistent_ && !storage_->Remove(StorageKey(key), &error)) {
            GoSessionOnly(Concat("delete '", key, "' from"), error);
        }
        return std::nullopt;
    }

    // Every key under the prefix goes, the ones that could not be read too: the player asked
    // for a clean slate.
    std::optional<std::string> EraseAll() override {
        values_.clear();
        if (!persistent_) return std::nullopt;
        std::vector<std::string> keys;
        std::string error;
        bool removed = storage_->KeysWithPrefix(prefix_, &keys, &error);
        for (size_t i = 0; removed && i < keys.size(); ++i) removed = storage_->Remove(keys[i], &error);
        if (!removed) GoSessionOnly("delete every key from", error);
        return std::nullopt;
    }

    std::vector<StoredEntry> List(std::string* /*error*/) const override {
        std::vector<StoredEntry> entries;
        entries.reserve(values_.size());
        for (const auto& [key, value] : values_) entries.push_back({key, value});
        return entries;
    }

private:
    std::string StorageKey(std::string_view key) const { return prefix_ + EncodeStorageText(key); }
    std::string ProbeKey() const { return prefix_ + kProbeName; }

    // Mirrors the native store: a place that takes no writes is found at open, not at the
    // player's first Set.
    void Probe() {
        std::string error;
        if (!storage_->Set(ProbeKey(), "probe", &error) || !storage_->Remove(ProbeKey(), &error)) {
            GoSessionOnly("save to", error);
        }
    }

    void Load() {
        std::vector<std::string> keys;
        std::string error;
        if (!storage_->KeysWithPrefix(prefix_, &keys, &error)) {
            if (persistent_) {
                GoSessionOnly("read", error);
            } else {
                Log::Error(Concat("preferences: cannot read ", where_, " either (", error,
                                  "); starting with empty preferences"));
            }
            return;
        }
        // Sorted, so that the errors about damaged entries come in the same order every time.
        std::sort(keys.begin(), keys.end());
        for (const std::string& storageKey : keys) LoadOne(storageKey);
    }

    void LoadOne(const std::string& storageKey) {
        const std::string_view encodedKey = std::string_view(storageKey).substr(prefix_.size());
        std::optional<std::string> key = DecodeStorageText(encodedKey);
        if (!key) {
            Log::Error(Concat("preferences: ignoring the key ", Quoted(storageKey), " in ", where_,
                              ": it is not a key this game writes"));
            return;
        }
        std::optional<std::string> text;
        std::string error;
        if (!storage_->Get(storageKey, &text, &error)) {
            Log::Error(Concat("preferences: cannot read '", *key, "' from ", where_, ": ", error));
            return;
        }
        if (!text) return;  // gone since it was listed
        std::string why;
        if (std::optional<StoredPreference> value = DecodePreference(*text, &why)) {
            values_[*key] = std::move(*value);
            return;
        }
        Log::Error(Concat("preferences: ignoring '", *key, "' in ", where_, ": its stored value ", Quoted(*text),
                          " is damaged or not ours (", why, ")"));
    }

    // Once storage has refused a change, later changes would fail the same way: they are kept
    // in memory, with one message for the session rather than one per Set.
    void GoSessionOnly(const std::string& what, const std::string& error) {
        if (!persistent_) return;
        persistent_ = false;
        Log::Error(Concat("preferences: cannot ", what, " ", where_, " (", error,
                          "); changes will last only until the game closes"));
    }

    std::unique_ptr<StringStorage> storage_;
    std::string prefix_;
    std::string where_;
    bool persistent_ = true;
    std::map<std::string, StoredPreference> values_;
};

}  // namespace

std::unique_ptr<PreferenceBackend> OpenStoragePreferences(std::unique_ptr<StringStorage> storage, std::string prefix) {
    return std::make_unique<StoragePreferences>(std::move(storage), std::move(prefix));
}

}  // namespace platform

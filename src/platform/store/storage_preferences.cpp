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
// Values saved together (a level and its diamonds) go first into this one item, then to their
// own keys, then it goes: whatever fails on the way, the item alone tells what they all are.
constexpr const char* kJournalName = "\\journal";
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
    std::string savingStopped() const override { return stopped_; }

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

    // Local storage has no transaction across keys, so values saved together are written as
    // one journal item first: if that fails, nothing changed; if a key after it fails, the
    // journal stays and the next open applies it whole, so they are never half saved.
    std::optional<std::string> SaveAll(const std::vector<StoredEntry>& entries) override {
        if (entries.size() < 2 || !persistent_) {
            for (const StoredEntry& entry : entries) Save(entry.key, entry.value);
            return std::nullopt;
        }
        std::string error;
        if (!storage_->Set(JournalKey(), EncodeJournal(entries), &error)) {
            GoSessionOnly("save to", error);
            for (const StoredEntry& entry : entries) values_[entry.key] = entry.value;
            return std::nullopt;
        }
        Apply(entries);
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
    std::string JournalKey() const { return prefix_ + kJournalName; }

    // Each entry as "<length>:<key><length>:<value>", key and value as they go into storage.
    static std::string EncodeJournal(const std::vector<StoredEntry>& entries) {
        std::string text;
        for (const StoredEntry& entry : entries) {
            const std::string key = EncodeStorageText(entry.key), value = EncodePreference(entry.value);
            text += Concat(key.size(), ":", key, value.size(), ":", value);
        }
        return text;
    }

    // The entries back; nothing for a journal that is not one this game writes.
    static std::optional<std::vector<StoredEntry>> DecodeJournal(std::string_view text) {
        std::vector<StoredEntry> entries;
        auto part = [&text](std::string& out) {
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos || colon == 0 || colon > 9) return false;
            size_t length = 0;
            for (char c : text.substr(0, colon)) {
                if (c < '0' || c > '9') return false;
                length = length * 10 + static_cast<size_t>(c - '0');
            }
            if (text.size() - colon - 1 < length) return false;
            out.assign(text.substr(colon + 1, length));
            text.remove_prefix(colon + 1 + length);
            return true;
        };
        while (!text.empty()) {
            std::string key, value, why;
            if (!part(key) || !part(value)) return std::nullopt;
            std::optional<std::string> decodedKey = DecodeStorageText(key);
            std::optional<StoredPreference> decoded = DecodePreference(value, &why);
            if (!decodedKey || !decoded) return std::nullopt;
            entries.push_back({std::move(*decodedKey), std::move(*decoded)});
        }
        return entries;
    }

    // Writes each entry to its own key, then drops the journal that holds them all.
    void Apply(const std::vector<StoredEntry>& entries) {
        for (const StoredEntry& entry : entries) values_[entry.key] = entry.value;
        std::string error;
        for (const StoredEntry& entry : entries) {
            if (!storage_->Set(StorageKey(entry.key), EncodePreference(entry.value), &error)) {
                return GoSessionOnly(Concat("save '", entry.key, "' to"), error);
            }
        }
        if (!storage_->Remove(JournalKey(), &error)) GoSessionOnly("finish saving to", error);
    }

    // A journal left by a save that was cut short: its values are the last ones saved.
    void ApplyLeftJournal() {
        std::optional<std::string> text;
        std::string error;
        if (!storage_->Get(JournalKey(), &text, &error) || !text) return;
        std::optional<std::vector<StoredEntry>> entries = DecodeJournal(*text);
        if (!entries) {
            Log::Error(Concat("preferences: ignoring a damaged journal in ", where_, ": ", Quoted(*text)));
            if (persistent_) storage_->Remove(JournalKey(), &error);
            return;
        }
        if (persistent_) {
            Apply(*entries);
        } else {
            for (const StoredEntry& entry : *entries) values_[entry.key] = entry.value;
        }
    }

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
        for (const std::string& storageKey : keys) {
            if (storageKey != JournalKey() && storageKey != ProbeKey()) LoadOne(storageKey);
        }
        ApplyLeftJournal();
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
        stopped_ = error;
        Log::Error(Concat("preferences: cannot ", what, " ", where_, " (", error,
                          "); changes will last only until the game closes"));
    }

    std::unique_ptr<StringStorage> storage_;
    std::string prefix_;
    std::string where_;
    bool persistent_ = true;
    std::string stopped_;
    std::map<std::string, StoredPreference> values_;
};

}  // namespace

std::unique_ptr<PreferenceBackend> OpenStoragePreferences(std::unique_ptr<StringStorage> storage, std::string prefix) {
    return std::make_unique<StoragePreferences>(std::move(storage), std::move(prefix));
}

}  // namespace platform

/*
 * Builds a preference backend whose values live in one in-memory map. The factory's entries fill
 * the map in the constructor; after that every read, write and erase works on that map alone, so
 * changes last only as long as the backend object. No operation here can report an error: the
 * error parameters are ignored and the changing calls return nullopt.
 */
#include "platform/app/replay_preferences.h"

#include <map>

namespace platform {
namespace {

class MemoryPreferences final : public PreferenceBackend {
public:
    explicit MemoryPreferences(const std::vector<StoredEntry>& entries) {
        // When two entries share a key, the later one wins.
        for (const StoredEntry& entry : entries) values_[entry.key] = entry.value;
    }

    std::string Where() const override { return "the replay's saved values (in memory)"; }
    bool persistent() const override { return false; }

    std::optional<StoredPreference> Find(std::string_view key, std::string*) const override {
        // std::less<> lets the map compare a string_view with its string keys, so no temporary
        // string is built.
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }

    std::optional<std::string> Save(std::string_view key, const StoredPreference& value) override {
        // The map owns its keys, so the viewed characters are copied here.
        values_.insert_or_assign(std::string(key), value);
        return std::nullopt;
    }

    std::optional<std::string> SaveAll(const std::vector<StoredEntry>& entries) override {
        for (const StoredEntry& entry : entries) values_.insert_or_assign(entry.key, entry.value);
        return std::nullopt;
    }

    std::optional<std::string> Erase(std::string_view key) override {
        const auto found = values_.find(key);
        // An absent key is left alone, since erasing end() would be undefined.
        if (found != values_.end()) values_.erase(found);
        return std::nullopt;
    }

    std::optional<std::string> EraseAll() override {
        values_.clear();
        return std::nullopt;
    }

    std::vector<StoredEntry> List(std::string*) const override {
        std::vector<StoredEntry> entries;
        for (const auto& [key, value] : values_) entries.push_back({key, value});
        return entries;
    }

private:
    std::map<std::string, StoredPreference, std::less<>> values_;  // sorted by key, as List promises
};

}  // namespace

std::unique_ptr<PreferenceBackend> ReplayPreferences(const std::vector<StoredEntry>& entries) {
    return std::make_unique<MemoryPreferences>(entries);
}

}  // namespace platform

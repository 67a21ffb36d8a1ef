// Saved preferences read back from anything a damaged or foreign store can hold. The first
// byte picks what the rest of the input is:
//   0  one stored text as the browser's storage keeps it ("i:3", "f:0.5", "s:text"), and
//      also raw bytes to put into storage text;
//   1  a whole browser storage: lines of "key<TAB>value" under the game's prefix;
//   2  the bytes of an SQLite store file.
// Whatever was read, the store never crashes, reads give a value or the fallback, and a value
// written afterwards reads back (from the reopened store when it is persistent).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/store/preference_encoding.h"
#include "platform/store/preference_store.h"
#include "platform/store/storage_preferences.h"

namespace {

void CheckTextCodec(std::string_view text) {
    const std::string encoded = platform::EncodeStorageText(text);
    if (!platform::IsStorageText(encoded)) fuzz::Broken("EncodeStorageText wrote text storage cannot keep");
    const std::optional<std::string> decoded = platform::DecodeStorageText(encoded);
    if (!decoded || *decoded != text) fuzz::Broken("storage text does not decode to the bytes encoded");
}

bool SameValue(const platform::StoredPreference& a, const platform::StoredPreference& b) {
    if (a.index() != b.index()) return false;
    if (const auto* real = std::get_if<double>(&a)) {
        const float x = static_cast<float>(*real), y = static_cast<float>(std::get<double>(b));
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

void CheckPreferenceCodec(std::string_view text) {
    std::string why;
    const std::optional<platform::StoredPreference> value = platform::DecodePreference(text, &why);
    if (!value) {
        if (why.empty()) fuzz::Broken("a stored text refused without saying why");
        return;
    }
    if (const auto* real = std::get_if<double>(&*value); real && std::isnan(*real)) fuzz::Broken("a NaN decoded");
    const std::string again = platform::EncodePreference(*value);
    const std::optional<platform::StoredPreference> back = platform::DecodePreference(again, &why);
    if (!back || !SameValue(*value, *back)) fuzz::Broken("'" + again + "' does not decode to the value it was written from");
}

// A browser's storage as a map; it refuses what a browser could not keep, as the page does.
class MapStorage final : public platform::StringStorage {
public:
    explicit MapStorage(std::map<std::string, std::string>& items) : items_(items) {}
    std::string Name() const override { return "the fuzzed storage"; }
    bool KeysWithPrefix(std::string_view prefix, std::vector<std::string>* keys, std::string*) const override {
        for (const auto& [key, value] : items_) {
            if (key.compare(0, prefix.size(), prefix) == 0) keys->push_back(key);
        }
        return true;
    }
    bool Get(std::string_view key, std::optional<std::string>* value, std::string*) const override {
        const auto found = items_.find(std::string(key));
        if (found != items_.end()) *value = found->second;
        return true;
    }
    bool Set(std::string_view key, std::string_view value, std::string* error) override {
        if (!platform::IsStorageText(key) || !platform::IsStorageText(value)) {
            *error = "not text a browser keeps";
            return false;
        }
        items_[std::string(key)] = std::string(value);
        return true;
    }
    bool Remove(std::string_view key, std::string*) override {
        items_.erase(std::string(key));
        return true;
    }

private:
    std::map<std::string, std::string>& items_;
};

// Reads everything the game reads, then writes one value and checks it is there.
void Exercise(platform::PreferenceStore& store) {
    for (const char* key : {"Level", "Diamond", "Vibration", "FirstLaunch"}) {
        (void)store.GetInt(key, 1);
        (void)store.GetFloat(key, 0.5f);
        (void)store.GetString(key, "none");
        (void)store.HasKey(key);
    }
    (void)platform::FormatEntries(store);
    store.SetInt("Level", 7);
    if (store.GetInt("Level") != 7) fuzz::Broken("a value just written does not read back");
}

std::map<std::string, std::string> StorageItems(std::string_view text) {
    std::map<std::string, std::string> items;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            items[platform::kBrowserPreferencePrefix + std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
        }
        start = end + 1;
    }
    return items;
}

void CheckBrowserStorage(std::string_view text) {
    std::map<std::string, std::string> items = StorageItems(text);
    {
        auto store = platform::PreferenceStore::OpenOn(
            "fuzzed", platform::OpenStoragePreferences(std::make_unique<MapStorage>(items), platform::kBrowserPreferencePrefix));
        Exercise(*store);
    }
    auto reopened = platform::PreferenceStore::OpenOn(
        "fuzzed", platform::OpenStoragePreferences(std::make_unique<MapStorage>(items), platform::kBrowserPreferencePrefix));
    if (reopened->persistent() && reopened->GetInt("Level") != 7) fuzz::Broken("a value written to storage is lost on reopening");
}

void CheckStoreFile(std::string_view bytes) {
    const std::filesystem::path file = fuzz::FreshScratchFolder() / platform::kPreferenceFileName;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bool persistent = false;
    {
        auto store = platform::PreferenceStore::Open(file);
        persistent = store->persistent();
        Exercise(*store);
    }
    auto reopened = platform::PreferenceStore::Open(file);
    if (persistent && reopened->GetInt("Level") != 7) fuzz::Broken("a value written to the store file is lost on reopening");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MuteLogs();
    if (size == 0) return 0;
    const std::string_view rest = fuzz::AsText(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckTextCodec(rest);
            CheckPreferenceCodec(rest);
            break;
        case 1: CheckBrowserStorage(rest); break;
        default: CheckStoreFile(rest); break;
    }
    return 0;
}

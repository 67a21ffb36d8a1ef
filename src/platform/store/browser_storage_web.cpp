// The page's local storage, through the small JavaScript layer in browser_storage_web.js.
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/store/browser_storage.h"
#include "platform/store/preference_encoding.h"

extern "C" {
// Each returns its failure value (-1, null, 0) and puts a malloc'd reason at *error when the
// browser throws. Strings come back malloc'd with their byte count at *length.
int stairrun_storage_length(char** error);
char* stairrun_storage_key(int index, int* length, char** error);
char* stairrun_storage_get(const char* key, int* length, char** error);
int stairrun_storage_set(const char* key, const char* value, char** error);
int stairrun_storage_remove(const char* key, char** error);
}

namespace platform {
namespace {

// Takes over a string the JavaScript side allocated.
std::string Adopt(char* text, int length) {
    // Takes the byte count from the caller instead of looking for a NUL. The text must not be
    // null, so callers test for that first.
    std::string copy(text, static_cast<size_t>(length));
    std::free(text);
    return copy;
}

// Hands a reason from the JavaScript side to the caller; true when there was one.
bool Failed(char* reason, std::string* error) {
    if (reason == nullptr) return false;
    *error = reason;
    // Freed after the copy above, which is the last use of the reason.
    std::free(reason);
    return true;
}

bool Refuse(std::string_view what, std::string* error) {
    *error = std::string(what) + " is not valid UTF-8 without NUL bytes, which local storage cannot keep as it is";
    return false;
}

// Holds no state of its own: each operation goes straight to the page's storage. Keys and values
// cross over as NUL-terminated strings, so IsStorageText has to pass them first; an embedded NUL
// would cut them short.
class BrowserStorage final : public StringStorage {
public:
    std::string Name() const override { return "the browser's local storage"; }

    // Appends matches to *keys without clearing it. If a read fails midway, the keys found so far
    // stay in the list and the result is false.
    bool KeysWithPrefix(std::string_view prefix, std::vector<std::string>* keys, std::string* error) const override {
        char* reason = nullptr;
        const int count = stairrun_storage_length(&reason);
        if (Failed(reason, error)) return false;
        for (int i = 0; i < count; ++i) {
            int length = 0;
            char* key = stairrun_storage_key(i, &length, &reason);
            if (Failed(reason, error)) return false;
            // A null key without a reason is not a failure; the listing passes over that index and
            // goes on.
            if (key == nullptr) continue;
            std::string text = Adopt(key, length);
            if (text.compare(0, prefix.size(), prefix) == 0) keys->push_back(std::move(text));
        }
        return true;
    }

    bool Get(std::string_view key, std::optional<std::string>* value, std::string* error) const override {
        if (!IsStorageText(key)) return Refuse("the key", error);
        // A string_view need not end in a NUL, so the C call gets a copy that does.
        const std::string keyText(key);
        char* reason = nullptr;
        int length = 0;
        char* text = stairrun_storage_get(keyText.c_str(), &length, &reason);
        if (Failed(reason, error)) return false;
        // Reached after a successful read, so a failure leaves the caller's value as it was. An
        // absent key gives true with an empty optional, which keeps it apart from a stored empty
        // text.
        value->reset();
        if (text != nullptr) *value = Adopt(text, length);
        return true;
    }

    bool Set(std::string_view key, std::string_view value, std::string* error) override {
        if (!IsStorageText(key)) return Refuse("the key", error);
        // Both texts are checked before the storage is touched, so a refused value leaves the old
        // entry in place.
        if (!IsStorageText(value)) return Refuse("the value", error);
        const std::string keyText(key);
        const std::string valueText(value);
        char* reason = nullptr;
        stairrun_storage_set(keyText.c_str(), valueText.c_str(), &reason);
        // Success is judged by the absence of a reason.
        return !Failed(reason, error);
    }

    bool Remove(std::string_view key, std::string* error) override {
        if (!IsStorageText(key)) return Refuse("the key", error);
        const std::string keyText(key);
        char* reason = nullptr;
        stairrun_storage_remove(keyText.c_str(), &reason);
        return !Failed(reason, error);
    }
};

}  // namespace

std::unique_ptr<StringStorage> OpenBrowserStorage() { return std::make_unique<BrowserStorage>(); }

}  // namespace platform

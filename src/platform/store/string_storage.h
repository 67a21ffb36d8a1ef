#pragma once
// A place that keeps strings under string keys and nothing more: the browser's local storage
// in the web build (browser_storage.h), a map in tests. The preference store and the
// analytics log build on it where there is no file system that outlives the session.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Keys and values must be valid UTF-8 without NUL bytes: the browser keeps JavaScript
// strings, and a NUL would cut the text short on its way there (EncodeStorageText in
// preference_encoding.h makes any bytes fit). Every call can fail (the browser may refuse
// storage altogether or be out of quota); a failure returns false with *error saying why.
class StringStorage {
public:
    virtual ~StringStorage() = default;

    // What messages call this place, e.g. "the browser's local storage".
    virtual std::string Name() const = 0;

    // Every key that starts with prefix, in no particular order.
    virtual bool KeysWithPrefix(std::string_view prefix, std::vector<std::string>* keys, std::string* error) const = 0;
    // *value is left empty when nothing is stored under key.
    virtual bool Get(std::string_view key, std::optional<std::string>* value, std::string* error) const = 0;
    virtual bool Set(std::string_view key, std::string_view value, std::string* error) = 0;
    // Removing a key that is not there succeeds.
    virtual bool Remove(std::string_view key, std::string* error) = 0;
};

}  // namespace platform

#pragma once
// A StringStorage over a map that behaves like the page's local storage where it matters:
// it refuses text the browser could not keep as it is (so a caller that forgets to encode is
// caught), and it can be told to fail the way browsers do (every call, as when storage is
// blocked; or writes only, as when the quota is used up).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/preference_encoding.h"
#include "platform/store/string_storage.h"

namespace test::store {

// What the fake holds; shared so that a test can reopen over the same "browser" and look
// inside it.
struct FakeBrowser {
    std::map<std::string, std::string> items;
    bool blocked = false;  // every call throws, like localStorage in a page with storage blocked
    bool full = false;     // setItem throws QuotaExceededError
    std::string fullAt;    // setItem of this key alone throws QuotaExceededError
    int sets = 0;          // setItem calls that went through
};

class FakeStringStorage final : public platform::StringStorage {
public:
    explicit FakeStringStorage(std::shared_ptr<FakeBrowser> browser) : browser_(std::move(browser)) {}

    std::string Name() const override { return "the fake local storage"; }

    bool KeysWithPrefix(std::string_view prefix, std::vector<std::string>* keys, std::string* error) const override {
        if (Blocked(error)) return false;
        for (const auto& [key, value] : browser_->items) {
            if (key.compare(0, prefix.size(), prefix) == 0) keys->push_back(key);
        }
        return true;
    }

    bool Get(std::string_view key, std::optional<std::string>* value, std::string* error) const override {
        if (Blocked(error) || !Representable(key, error)) return false;
        auto found = browser_->items.find(std::string(key));
        *value = found == browser_->items.end() ? std::nullopt : std::optional<std::string>(found->second);
        return true;
    }

    bool Set(std::string_view key, std::string_view value, std::string* error) override {
        if (Blocked(error) || !Representable(key, error) || !Representable(value, error)) return false;
        if (browser_->full || (!browser_->fullAt.empty() && key == browser_->fullAt)) {
            *error = "QuotaExceededError: the quota has been exceeded";
            return false;
        }
        browser_->items[std::string(key)] = std::string(value);
        ++browser_->sets;
        return true;
    }

    bool Remove(std::string_view key, std::string* error) override {
        if (Blocked(error) || !Representable(key, error)) return false;
        browser_->items.erase(std::string(key));
        return true;
    }

private:
    bool Blocked(std::string* error) const {
        if (browser_->blocked) *error = "SecurityError: access to storage is denied";
        return browser_->blocked;
    }

    static bool Representable(std::string_view text, std::string* error) {
        if (platform::IsStorageText(text)) return true;
        ADD_FAILURE() << "text that local storage cannot keep as it is reached the storage: "
                      << ::testing::PrintToString(std::string(text));
        *error = "not storage text";
        return false;
    }

    std::shared_ptr<FakeBrowser> browser_;
};

}  // namespace test::store

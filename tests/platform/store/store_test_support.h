#pragma once
// What the preference store tests share: a store file in a fresh folder, and values of any
// of the three types with a way to write them and to check they read back bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/store/preference_store.h"
#include "platform/store/temp_folder.h"

namespace test::store {

using Value = std::variant<int, float, std::string>;

inline std::uint32_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline void Store(platform::PreferenceStore& store, const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                store.SetInt(key, v);
            } else if constexpr (std::is_same_v<T, float>) {
                store.SetFloat(key, v);
            } else {
                store.SetString(key, v);
            }
        },
        value);
}

// Reads with a fallback that differs from the expected value, so a missing key cannot pass.
inline void ExpectHolds(const platform::PreferenceStore& store, const std::string& key, const Value& expected) {
    EXPECT_TRUE(store.HasKey(key));
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                EXPECT_EQ(store.GetInt(key, v ^ 1), v);
            } else if constexpr (std::is_same_v<T, float>) {
                EXPECT_EQ(FloatBits(store.GetFloat(key, v == 1.0f ? 2.0f : 1.0f)), FloatBits(v)) << v;
            } else {
                EXPECT_EQ(store.GetString(key, v + "?"), v);
            }
        },
        expected);
}

class StoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder_.Path() / platform::kPreferenceFileName; }
    std::unique_ptr<platform::PreferenceStore> Open() const { return platform::PreferenceStore::Open(File()); }

    TempFolder folder_;
};

}  // namespace test::store

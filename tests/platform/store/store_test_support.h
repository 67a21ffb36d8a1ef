#pragma once
// What the preference store tests share: a store file in a fresh folder, and values of any
// of the three types with a way to write them and to check they read back bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/store/preference_store.h"
#include "platform/store/temp_folder.h"

namespace test::store {

using Value = std::variant<int, float, std::string>;

struct ValueCase {
    const char* name;
    std::string key;
    Value value;
};

// Values of every type with their edges, under keys that are awkward in their own ways.
inline std::vector<ValueCase> ValueCases() {
    return {
        {"zero", "zero", 0},
        {"negative int", "negative", -42},
        {"largest int", "int.max", std::numeric_limits<int>::max()},
        {"smallest int", "int.min", std::numeric_limits<int>::min()},
        {"a tenth, inexact in binary", "tenth", 0.1f},
        {"a third", "third", 1.0f / 3.0f},
        {"float with a whole value stays a float", "two", 2.0f},
        {"negative zero keeps its sign", "minus.zero", -0.0f},
        {"largest float", "float.max", std::numeric_limits<float>::max()},
        {"large float", "large", 3.0e38f},
        {"smallest subnormal", "subnormal", std::numeric_limits<float>::denorm_min()},
        {"negative infinity", "minus.inf", -std::numeric_limits<float>::infinity()},
        {"empty text", "empty", std::string()},
        {"unicode text", "unicode", std::string("Лестница 🏃 階段")},
        {"quotes", "quotes", std::string(R"(it's a "quote")")},
        {"SQL-looking text", "sql", std::string("'); DROP TABLE prefs;--")},
        {"digits as text stay text", "digits", std::string("12")},
        {"text with a NUL inside", "nul", std::string("a\0b", 3)},
        {"two lines", "lines", std::string("one\ntwo")},
        {"long text", "long", std::string(100000, 'x')},
        {"SQL-looking key", "'); DROP TABLE prefs;--", 7},
        {"unicode key", "имя", std::string("Аня")},
        {"empty key", "", 5},
        // What a store that keeps only text must escape or tell apart.
        {"positive infinity", "inf", std::numeric_limits<float>::infinity()},
        {"text that looks like an escape", "escape", std::string(R"(C:\x41\0\)")},
        {"text that looks like a typed value", "typed", std::string("i:3")},
        {"bytes that are not UTF-8", "bytes", std::string("\xff\xfe\x80 \xc0\xaf")},
        {"a UTF-16 surrogate in UTF-8 form", "surrogate", std::string("\xed\xa0\x80")},
        {"key with a backslash", R"(a\b)", 1},
        {"key with a NUL", std::string("k\0ey", 4), 2},
        {"key with a newline and an equals sign", "k=1\nv", 3},
        {"key that looks like a stored key", "stairrun:prefs:best", 4},
        {"key that is not UTF-8", std::string("\xff"), 6},
    };
}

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

// Preferences as the text the browser's storage keeps: every value and key must come back
// exactly, with its type, and text that is not ours must be refused rather than misread.
#include "platform/store/preference_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/store/store_test_support.h"

namespace {

using platform::DecodePreference;
using platform::DecodeStorageText;
using platform::EncodePreference;
using platform::EncodeStorageText;
using platform::StoredPreference;

StoredPreference AsStored(const test::store::Value& value) {
    if (const int* number = std::get_if<int>(&value)) return std::int64_t{*number};
    if (const float* real = std::get_if<float>(&value)) return static_cast<double>(*real);
    return std::get<std::string>(value);
}

// Floats compare by their bits, so -0 and 0 differ and the test cannot pass by rounding.
void ExpectSame(const StoredPreference& actual, const StoredPreference& expected) {
    ASSERT_EQ(actual.index(), expected.index());
    if (const double* real = std::get_if<double>(&expected)) {
        EXPECT_EQ(test::store::FloatBits(static_cast<float>(std::get<double>(actual))),
                  test::store::FloatBits(static_cast<float>(*real)));
    } else {
        EXPECT_EQ(actual, expected);
    }
}

TEST(PreferenceEncoding, EveryValueAndKeyComesBackExactlyAsValidStorageText) {
    for (const test::store::ValueCase& c : test::store::ValueCases()) {
        SCOPED_TRACE(c.name);
        const std::string text = EncodePreference(AsStored(c.value));
        EXPECT_TRUE(platform::IsStorageText(text)) << ::testing::PrintToString(text);
        std::string why;
        std::optional<StoredPreference> back = DecodePreference(text, &why);
        ASSERT_TRUE(back.has_value()) << why << " in " << ::testing::PrintToString(text);
        ExpectSame(*back, AsStored(c.value));

        const std::string key = EncodeStorageText(c.key);
        EXPECT_TRUE(platform::IsStorageText(key)) << ::testing::PrintToString(key);
        EXPECT_EQ(DecodeStorageText(key), c.key);
    }
}

TEST(PreferenceEncoding, StoredTextIsReadableAndCarriesItsType) {
    const struct {
        StoredPreference value;
        const char* text;
    } cases[] = {
        {std::int64_t{3}, "i:3"},
        {std::int64_t{-42}, "i:-42"},
        {2.0, "f:2"},
        {static_cast<double>(0.1f), "f:0.100000001"},
        {-static_cast<double>(std::numeric_limits<float>::infinity()), "f:-inf"},
        {std::string("3"), "s:3"},
        {std::string("Лестница \"階段\"\n"), "s:Лестница \"階段\"\n"},
        {std::string("a\\b"), "s:a\\\\b"},
        {std::string("a\0b", 3), "s:a\\0b"},
        {std::string("\xff\xc3"), "s:\\xff\\xc3"},
        {std::string("\xed\xa0\x80"), "s:\\xed\\xa0\\x80"},  // a surrogate is not a character
        {std::string("\xc0\xaf"), "s:\\xc0\\xaf"},           // nor is an overlong "/"
    };
    for (const auto& c : cases) EXPECT_EQ(EncodePreference(c.value), c.text);
}

TEST(PreferenceEncoding, TextThatIsNotOursIsRefusedWithAReason) {
    const char* cases[] = {
        "",            // nothing at all
        "3",           // a bare number, as another program might store it
        "x:3",         // an unknown type
        "i3",          // no colon
        "i:",          // no digits
        "i: 3",        // a blank before the digits
        "i:3 ",        // anything after them
        "i:+3",        // a sign we never write
        "i:3.5",       // a real where an integer belongs
        "i:99999999999999999999",  // beyond 64 bits
        "f:",          // no number
        "f: 1",        // a blank before it
        "f:1x",        // anything after it
        "f:nan",       // NaN is never stored
        "f:1e999",     // beyond float
        "f:0,5",       // a decimal comma
        "s:\\",        // an escape cut short
        "s:\\q",       // an unknown escape
        "s:\\x4",      // a byte escape cut short
        "s:\\x4G",     // not hex
        "s:\\X41",     // upper-case escape letter
    };
    for (const char* text : cases) {
        std::string why;
        EXPECT_FALSE(DecodePreference(text, &why).has_value()) << ::testing::PrintToString(std::string(text));
        EXPECT_FALSE(why.empty()) << text;
    }
    // Bytes that can only come from damage: raw invalid UTF-8 and a raw NUL.
    for (const std::string& text : {std::string("s:\xff"), std::string("s:a\0b", 5), std::string("s:\xed\xa0\x80")}) {
        std::string why;
        EXPECT_FALSE(DecodePreference(text, &why).has_value()) << ::testing::PrintToString(text);
    }
}

TEST(PreferenceEncoding, ByteEscapesReadBackToAnyByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const char hex[] = "0123456789abcdef";
        const std::string text = std::string("\\x") + hex[byte >> 4] + hex[byte & 0xf];
        EXPECT_EQ(DecodeStorageText(text), std::string(1, static_cast<char>(byte))) << text;
    }
}

TEST(PreferenceEncoding, FloatsFormatWithAPointAndEnoughDigitsToReadBack) {
    const std::vector<float> values = {0.1f, 1.0f / 3.0f, 16777216.0f, -2.5e-7f, 1e-40f,
                                       std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (float value : values) {
        const std::string text = platform::FormatPreferenceFloat(value);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(test::store::FloatBits(std::strtof(text.c_str(), nullptr)), test::store::FloatBits(value)) << text;
    }
}

}  // namespace

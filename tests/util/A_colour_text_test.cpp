// Colours, time text and folders of the utility class.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/store/temp_folder.h"
#include "support/case_names.h"
#include "support/log_capture.h"
#include "util/A.h"

namespace {

using platform::Color;

// The tolerance is finer than one step of an eight-bit channel, 1 / 255 or about 0.0039, so a
// digit read wrongly by one still fails.
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-3f);
    EXPECT_NEAR(actual.g, expected.g, 1e-3f);
    EXPECT_NEAR(actual.b, expected.b, 1e-3f);
    EXPECT_NEAR(actual.a, expected.a, 1e-3f);
}

// For an unreadable text, expected holds the fallback, opaque white, and readable selects whether
// the log must be empty or must carry the warning.
struct HexCase {
    const char* name;
    const char* text;
    Color expected;
    bool readable;
};

class AHexToColor : public ::testing::TestWithParam<HexCase> {};

TEST_P(AHexToColor, ReadsTheHashForms) {
    // The capture has to exist before the conversion, since the warning is logged during the call.
    const test::LogCapture log;
    ExpectColor(A::HexToColor(GetParam().text), GetParam().expected);
    if (GetParam().readable) {
        EXPECT_TRUE(log.lines().empty()) << log.Text();
    } else {
        EXPECT_TRUE(log.Contains(std::string("\"") + GetParam().text + "\" is not a colour", platform::LogLevel::Warning))
            << log.Text();
    }
}

// The short forms double each digit: "#f80" stands for FF 88 00, so green is 136 and not the 128
// of "#FF8000". Four digits end in alpha, so "#FF80" reads as red FF, green FF, blue 88 and alpha
// 00. Five digits fit none of the accepted lengths of 3, 4, 6 and 8.
INSTANTIATE_TEST_SUITE_P(A, AHexToColor,
                         ::testing::Values(HexCase{"SixDigits", "#FF8000", {1, 128 / 255.0f, 0, 1}, true},
                                           HexCase{"EightDigitsLowerCase", "#ff800080", {1, 128 / 255.0f, 0, 128 / 255.0f}, true},
                                           HexCase{"ThreeDigits", "#f80", {1, 136 / 255.0f, 0, 1}, true},
                                           HexCase{"FourDigits", "#f808", {1, 136 / 255.0f, 0, 136 / 255.0f}, true},
                                           HexCase{"Black", "#000000", {0, 0, 0, 1}, true},
                                           HexCase{"NoHash", "FF8000", {1, 1, 1, 1}, false},
                                           HexCase{"FourDigitsUpperCase", "#FF80", {1, 1, 136 / 255.0f, 0}, true},
                                           HexCase{"NotAHexDigit", "#FF80G0", {1, 1, 1, 1}, false},
                                           HexCase{"FiveDigits", "#12345", {1, 1, 1, 1}, false},
                                           HexCase{"Empty", "", {1, 1, 1, 1}, false}),
                         test::CaseNames{});

// The last argument picks the channel: 0 is hue, 1 is saturation and any other number is value.
// The alpha passed in, here 0.5 or 0, does not reach the result, which comes back as 1.
TEST(AColour, ChangeHSVReplacesOneChannelAndGivesAnOpaqueColour) {
    const Color halfRed{1, 0, 0, 0.5f};
    // Hue runs from 0 to 1 round the circle, so a third is 120 degrees.
    ExpectColor(A::ChangeHSV(halfRed, 1.0f / 3, 0), {0, 1, 0, 1});       // hue: red to green
    ExpectColor(A::ChangeHSV(halfRed, 0, 1), {1, 1, 1, 1});              // no saturation: white
    ExpectColor(A::ChangeHSV(halfRed, 0.5f, 2), {0.5f, 0, 0, 1});        // half value
    ExpectColor(A::ChangeHSV(halfRed, 0.5f, 7), {0.5f, 0, 0, 1});        // any other which: value
    // The value of a colour is its largest channel, here already 0.6, so the trip through HSV must
    // give back the same red, green and blue.
    ExpectColor(A::ChangeHSV({0.2f, 0.4f, 0.6f, 0}, 0.6f, 2), {0.2f, 0.4f, 0.6f, 1});  // round trip
    // 4 / 3 is one full turn and a third, so the result is the same green as for 1 / 3.
    ExpectColor(A::ChangeHSV(halfRed, 4.0f / 3, 0), {0, 1, 0, 1});     // a hue goes round the circle
}

struct TimeCase {
    const char* name;
    float time;
    const char* expected;
};

class ATimeStr : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ATimeStr, ShowsMinutesAndSecondsOfTheWholeSeconds) {
    EXPECT_EQ(A::TimeStr(GetParam().time), GetParam().expected) << GetParam().time;
}

// Seconds are rounded down, below zero as well: 59.99 gives 59, and -0.5 gives -1, shown as
// "-00:01". Whole hours are dropped: 3661 seconds are 61 minutes and 1 second, shown as "01:01".
// Times that are not finite show as zero.
INSTANTIATE_TEST_SUITE_P(A, ATimeStr,
                         ::testing::Values(TimeCase{"Zero", 0, "00:00"}, TimeCase{"JustUnderAMinute", 59.99f, "00:59"},
                                           TimeCase{"OverAMinute", 75.9f, "01:15"},
                                           TimeCase{"JustUnderAnHour", 3599, "59:59"},
                                           TimeCase{"OverAnHour", 3661, "01:01"},
                                           TimeCase{"OverADay", 86400 + 125, "02:05"},
                                           TimeCase{"UnderASecondBelowZero", -0.5f, "-00:01"},
                                           TimeCase{"OverAMinuteBelowZero", -75, "-01:15"},
                                           TimeCase{"NotANumber", NAN, "00:00"},
                                           TimeCase{"Infinite", INFINITY, "00:00"}),
                         test::CaseNames{});

TEST(AFiles, CreateDirectoryMakesMissingParentsAndReportsAFileInTheWay) {
    const test::store::TempFolder temp;
    // None of the three levels exists yet, so a call that made only the last folder would fail.
    const std::filesystem::path deep = temp.Path() / "a" / "b" / "c";
    EXPECT_TRUE(A::CreateDirectory(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(A::CreateDirectory(deep)) << "an existing folder is left as it is";

    // A plain file now holds the name that the next path needs as a folder, so "sub" cannot be
    // made beneath it.
    test::store::WriteBytes(temp.Path() / "file", "x");
    // The capture starts after the successful calls, so the warning found in it belongs to the
    // failing one.
    const test::LogCapture log;
    EXPECT_FALSE(A::CreateDirectory(temp.Path() / "file" / "sub"));
    EXPECT_TRUE(log.Contains("cannot make the folder " + (temp.Path() / "file" / "sub").string(),
                             platform::LogLevel::Warning))
        << log.Text();
}

}  // namespace

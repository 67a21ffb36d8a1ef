// Reading files handed to the game: only regular files, only up to a stated size, and never
// waiting on a FIFO.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/bounded_read.h"
#include "platform/store/temp_folder.h"
#include "support/case_names.h"

namespace {

using std::filesystem::path;
using ::testing::HasSubstr;

// The path comes from a function because the list of cases is built before any test has its
// folder. Each function gets that folder, puts what it needs into it and returns the path to read.
struct RefusedCase {
    const char* name;
    std::function<path(const path& folder)> make;  // gives the path to read
    const char* reason;
};

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {
protected:
    // gtest makes a new fixture for each case, so every case starts with a folder of its own.
    test::store::TempFolder folder_;
};

TEST_P(RefusedFile, IsNamedWithTheReason) {
    const path file = GetParam().make(folder_.Path());
    std::string text = "left alone?";
    std::string error;
    EXPECT_FALSE(platform::ReadBoundedFile(file, 1000, &text, &error));
    EXPECT_THAT(error, HasSubstr(file.string() + ": "));
    EXPECT_THAT(error, HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, RefusedFile,
    ::testing::Values(
        RefusedCase{"Missing", [](const path& f) { return f / "none.json"; }, "No such file"},
        RefusedCase{"Folder", [](const path& f) { return f; }, "is a folder"},
        // With no writer, a blocking open would wait for ever.
        RefusedCase{"Fifo",
                    [](const path& f) {
                        mkfifo((f / "pipe").c_str(), 0600);
                        return f / "pipe";
                    },
                    "is a FIFO"},
        RefusedCase{"EndlessDevice", [](const path&) { return path("/dev/zero"); }, "is a device"},
        RefusedCase{"LinkToAnEndlessDevice",
                    [](const path& f) {
                        // The name looks like ordinary content; the refusal has to go by what the
                        // link leads to.
                        std::filesystem::create_symlink("/dev/zero", f / "scene.json");
                        return f / "scene.json";
                    },
                    "is a device"},
        RefusedCase{"OneByteTooLarge",
                    [](const path& f) {
                        // One byte over the limit of 1000 that the test passes; the test below
                        // reads a file of exactly 1000.
                        test::store::WriteBytes(f / "big", std::string(1001, 'x'));
                        return f / "big";
                    },
                    "1001 bytes, larger than the 1000"}),
    test::CaseNames{});

TEST(BoundedRead, AFileOfTheLimitReadsWhole) {
    test::store::TempFolder folder;
    // 999 letters and a zero byte make exactly the limit. The zero at the end shows whether the
    // bytes are counted or taken as a C string, which would lose it.
    const std::string bytes = std::string(999, 'x') + '\0';
    test::store::WriteBytes(folder.Path() / "edge", bytes);
    std::string text;
    std::string error;
    ASSERT_TRUE(platform::ReadBoundedFile(folder.Path() / "edge", 1000, &text, &error)) << error;
    // Compared inside EXPECT_TRUE, so a failure does not print both thousand-byte strings.
    EXPECT_TRUE(text == bytes);
}

TEST(BoundedRead, ClippedTextKeepsShortTextAndNeverSplitsACharacter) {
    // Five bytes at a limit of five are not clipped. The limit and the count in brackets are both
    // in bytes, and the count is that of the whole text: 4 + 2 + 3 = 9 in the last case.
    EXPECT_EQ(platform::ClippedText("short", 5), "short");
    EXPECT_EQ(platform::ClippedText("abcdef", 5), "abcde... (6 bytes)");
    // "é" is two bytes; cutting after "abcd" and its first byte would leave half of it.
    EXPECT_EQ(platform::ClippedText("abcd\xc3\xa9xyz", 5), "abcd... (9 bytes)");
}

}  // namespace

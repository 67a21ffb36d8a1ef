// The analytics log kept in a storage of strings, as the web build keeps it in local storage:
// the same lines as the desktop's file, the newest kept when the cap is reached.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/device/analytics.h"
#include "platform/store/fake_string_storage.h"
#include "platform/store/temp_folder.h"
#include "support/log_capture.h"

namespace {

using platform::Json;
using platform::LogLevel;
using platform::ProgressionStatus;
using test::store::FakeBrowser;

// getline drops each '\n', so "a\nb\n" and "a\nb" both give {"a", "b"}: a missing newline at the
// end does not show here.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line without its time, which differs between any two runs.
std::string WithoutTime(const std::string& line) {
    Json json = Json::parse(line);
    // EXPECT rather than ASSERT, because ASSERT returns void and this function returns a string.
    EXPECT_TRUE(json.at("ts").is_number_integer()) << line;
    json.erase("ts");
    return json.dump();
}

class StorageAnalyticsTest : public ::testing::Test {
protected:
    // Each call wraps the same browser_, so a second object finds what the first one stored. This
    // is how a page reload is played.
    platform::StorageAnalytics Make(size_t maxLines = platform::kBrowserAnalyticsMaxLines) {
        return platform::StorageAnalytics(std::make_unique<test::store::FakeStringStorage>(browser_),
                                          platform::kBrowserAnalyticsKey, maxLines);
    }
    // Reads the fake's items directly, past the storage object, so it does not depend on the
    // blocked and full flags.
    std::vector<std::string> Stored() const { return Lines(browser_->items[platform::kBrowserAnalyticsKey]); }

    std::shared_ptr<FakeBrowser> browser_ = std::make_shared<FakeBrowser>();
};

TEST_F(StorageAnalyticsTest, WritesTheLinesTheDesktopFileGetsInTheSameOrder) {
    test::store::TempFolder folder;
    const auto file = folder.Path() / platform::kAnalyticsFileName;
    platform::FileAnalytics desktop(file);
    platform::StorageAnalytics web = Make();
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile in a range-for.
    for (platform::AnalyticsBackend* backend : {static_cast<platform::AnalyticsBackend*>(&desktop),
                                                static_cast<platform::AnalyticsBackend*>(&web)}) {
        backend->Initialize();
        backend->ProgressionEvent(ProgressionStatus::Start, "7");
        backend->ProgressionEvent(ProgressionStatus::Complete, "7");
        backend->ProgressionEvent(ProgressionStatus::Fail, "8");
    }
    const std::vector<std::string> desktopLines = Lines(test::store::ReadBytes(file));
    const std::vector<std::string> webLines = Stored();
    // One line from Initialize and three from the events. Both sizes are asserted first so the
    // indexing below stays in range.
    ASSERT_EQ(webLines.size(), 4u);
    ASSERT_EQ(desktopLines.size(), 4u);
    for (size_t i = 0; i < webLines.size(); ++i) EXPECT_EQ(WithoutTime(webLines[i]), WithoutTime(desktopLines[i]));
    // rfind from position 0 is a prefix test. It looks at the raw text to pin the order of the
    // fields, with ts last; the prefix stops before the time itself.
    EXPECT_EQ(webLines[1].rfind(R"({"type":"progression","status":"Start","progression":"7","ts":)", 0), 0u)
        << webLines[1];
    // Checked on the raw text because Lines() hides a missing last newline.
    EXPECT_EQ(browser_->items[platform::kBrowserAnalyticsKey].back(), '\n');
}

TEST_F(StorageAnalyticsTest, KeepsAddingAcrossReloadsAndKeepsOnlyTheNewestLines) {
    for (int page = 0; page < 3; ++page) {
        // Built anew in each pass over the same browser_. The log grows to 3 lines, then 6 cut to
        // 5, then 8 cut to 5.
        platform::StorageAnalytics analytics = Make(5);
        analytics.Initialize();
        analytics.ProgressionEvent(ProgressionStatus::Start, std::to_string(page));
        analytics.ProgressionEvent(ProgressionStatus::Complete, std::to_string(page));
    }
    const std::vector<std::string> lines = Stored();
    // Of the nine lines the three pages wrote, the last five: from the second page's Start on.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Json::parse(lines[0]).at("progression"), "1");
    EXPECT_EQ(Json::parse(lines[0]).at("status"), "Start");
    // Index 2 is the third page's Initialize: the second page's Start and Complete come before it,
    // the third page's two events after it.
    EXPECT_EQ(Json::parse(lines[2]).at("type"), "initialize");
    EXPECT_EQ(Json::parse(lines[4]).at("progression"), "2");
    EXPECT_EQ(Json::parse(lines[4]).at("status"), "Complete");
}

TEST(AnalyticsLog, AppendingKeepsTheNewestLinesUpToTheCap) {
    const struct {
        const char* log;
        const char* line;
        size_t maxLines;
        const char* expected;
    } cases[] = {
        {"", "a", 3, "a\n"},
        {"a\n", "b", 3, "a\nb\n"},
        {"a\nb\n", "c", 3, "a\nb\nc\n"},
        {"a\nb\nc\n", "d", 3, "b\nc\nd\n"},
        {"a\nb\nc\nd\ne\n", "f", 3, "d\ne\nf\n"},  // a log from a build with a larger cap
        {"a\nb", "c", 3, "a\nb\nc\n"},              // a last line cut short keeps its own line
        {"a\n", "b", 1, "b\n"},
    };
    // With a cap of 3, "a\nb\nc\n" plus "d" drops "a" from the front. The result ends in a newline
    // even when the old log did not.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::AppendCappedLines(c.log, c.line, c.maxLines), c.expected)
            << ::testing::PrintToString(std::string(c.log)) << " + " << c.line;
    }
}

TEST_F(StorageAnalyticsTest, StorageThatRefusesIsReportedOnceByKeyAndTheGameGoesOn) {
    const struct {
        const char* name;
        bool blocked;
        bool full;
        const char* reason;
    } cases[] = {
        {"blocked", true, false, "SecurityError"},
        {"full", false, true, "QuotaExceededError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh browser for each case, so the line the previous case stored is not counted
        // below.
        browser_ = std::make_shared<FakeBrowser>();
        browser_->blocked = c.blocked;
        browser_->full = c.full;
        test::LogCapture log;
        platform::StorageAnalytics analytics = Make();
        analytics.Initialize();
        analytics.ProgressionEvent(ProgressionStatus::Start, "1");
        // Two writes were refused by now, Initialize and Start, yet one error is logged.
        ASSERT_EQ(log.lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains(platform::kBrowserAnalyticsKey)) << log.Text();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();

        // Room again: the next event is kept.
        browser_->blocked = browser_->full = false;
        analytics.ProgressionEvent(ProgressionStatus::Fail, "1");
        // Just the Fail line: the two refused lines are lost, not saved up and written later.
        ASSERT_EQ(Stored().size(), 1u);
        EXPECT_EQ(Json::parse(Stored()[0]).at("status"), "Fail");
    }
}

}  // namespace

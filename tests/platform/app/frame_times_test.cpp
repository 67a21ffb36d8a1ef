// The frame-time summary a window run reports: nearest-rank percentiles and slow-frame counts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/frame_times.h"
#include "support/case_names.h"

namespace {

struct SummaryCase {
    const char* name;
    std::vector<double> seconds;
    double median, p95, p99;  // [Units: milliseconds]
    int over16, over33;
};

class FrameTimesSummary : public ::testing::TestWithParam<SummaryCase> {};

std::vector<double> Repeated(double seconds, int count, std::vector<double> tail = {}) {
    std::vector<double> values(static_cast<size_t>(count), seconds);
    values.insert(values.end(), tail.begin(), tail.end());
    return values;
}

TEST_P(FrameTimesSummary, PercentilesAreNearestRankAndSlowFramesAreCounted) {
    platform::FrameTimes times;
    for (const double s : GetParam().seconds) times.Add(s);
    const nlohmann::json summary = times.Summary();
    EXPECT_NEAR(summary["median"].get<double>(), GetParam().median, 1e-9);
    EXPECT_NEAR(summary["p95"].get<double>(), GetParam().p95, 1e-9);
    EXPECT_NEAR(summary["p99"].get<double>(), GetParam().p99, 1e-9);
    EXPECT_EQ(summary["over_16_7"], GetParam().over16);
    EXPECT_EQ(summary["over_33_3"], GetParam().over33);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTimes, FrameTimesSummary,
    ::testing::Values(SummaryCase{"OneFrame", {0.020}, 20, 20, 20, 1, 0},
                      // Out of order on purpose: the summary sorts.
                      SummaryCase{"FourFrames", {0.040, 0.010, 0.030, 0.020}, 20, 40, 40, 3, 1},
                      // One stall in a hundred frames shows in p99 only, and in both counts.
                      SummaryCase{"OneStallInAHundred", Repeated(0.016, 99, {0.050}), 16, 16, 16, 1, 1},
                      SummaryCase{"TwoStallsInAHundred", Repeated(0.016, 98, {0.050, 0.020}), 16, 16, 20, 2, 1},
                      // Exactly one refresh is not late.
                      SummaryCase{"ExactlyOneRefresh", Repeated(1.0 / 60, 10), 1000.0 / 60, 1000.0 / 60, 1000.0 / 60, 0, 0}),
    test::CaseNames{});

TEST(FrameTimes, NoFramesHaveNoTimesAndNoSlowFrames) {
    const nlohmann::json summary = platform::FrameTimes().Summary();
    EXPECT_TRUE(summary["median"].is_null());
    EXPECT_TRUE(summary["p99"].is_null());
    EXPECT_EQ(summary["over_16_7"], 0);
}

}  // namespace

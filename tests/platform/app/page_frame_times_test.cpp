// The page's per-frame engine timings: percentiles of the kept frames, and only frames of the
// last seconds kept.
#include "platform/app/page_frame_times.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PageTimePercentile, PicksTheSampleAtTheShare) {
    // Expected values follow the nearest rank, the share times the count rounded up. For 20
    // samples at 0.95 that is the 19th in order, so one outlier stays hidden and two show. Share 0
    // gives the smallest sample, and no samples give 0.
    const struct {
        std::vector<double> samples;
        double fraction, expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.5, 7},
        {{7}, 0.95, 7},
        {{4, 1, 3, 2}, 0.5, 2},
        {{4, 1, 3, 2}, 0.95, 4},
        {{5, 1, 4, 2, 3}, 0.5, 3},
        {{10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.95, 1},
        {{10, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.95, 9},
        {{3, 1, 2}, 0.0, 1},
        {{3, 1, 2}, 1.0, 3},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PageTimePercentile(c.samples, c.fraction), c.expected) << c.samples.size() << " samples at " << c.fraction;
}

TEST(PageFrameTimes, SummarisesTheFramesOfTheLastSecondsOnly) {
    // The window is 1000 ms and the last frame comes at 99 * 16 = 1584, so frames from 584 on
    // count: 37 to 99, which is 63 frames spanning 62 * 16 = 992 ms.
    PageFrameTimes times(1000.0);
    EXPECT_TRUE(times.Json().is_null());
    // A slow start, then steady frames: after a second the slow ones no longer count.
    for (int i = 0; i < 10; ++i) times.Add(i * 16.0, 50.0, 20.0);
    for (int i = 10; i < 100; ++i) times.Add(i * 16.0, i % 10 == 0 ? 7.0 : 2.0, 1.0);
    const nlohmann::json json = times.Json();
    EXPECT_EQ(json["frames"], 63);
    EXPECT_NEAR(json["seconds"].get<double>(), 0.992, 1e-9);
    EXPECT_DOUBLE_EQ(json["simulation"]["median"].get<double>(), 2.0);
    // Rank 60 of 63 is the 95th percentile, and only 57 frames took 2 ms.
    EXPECT_DOUBLE_EQ(json["simulation"]["p95"].get<double>(), 7.0) << "6 slow frames of 63 are over the 5 %";
    EXPECT_NEAR(json["simulation"]["mean"].get<double>(), (57 * 2.0 + 6 * 7.0) / 63, 1e-9);
    EXPECT_DOUBLE_EQ(json["render"]["median"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(json["render"]["p95"].get<double>(), 1.0);
    EXPECT_EQ(json["total"]["frames"], 100) << "the total keeps every frame since the start";
    // Ten slow starting frames, then nine of 7 ms and 81 of 2 ms: 500 + 63 + 162 = 725.
    EXPECT_DOUBLE_EQ(json["total"]["simulationMs"].get<double>(), 10 * 50.0 + 9 * 7.0 + 81 * 2.0);
}

}  // namespace
}  // namespace platform

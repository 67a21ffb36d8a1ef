// The page's adaptive render scale, fed streams of frame intervals and engine work as a
// device would give them: it ranges up to the device's ratio capped at 2, steps down while
// frames miss, up when there is room, and does not pump between two levels.
#include "platform/app/render_scale.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform {
namespace {

constexpr double kOnTime = 1000.0 / 60.0;

struct Change {
    double atMs;
    double scale;
};

// Feeds `frames` frames whose interval and work come from `frame(timeMs)`; returns every change.
std::vector<Change> Play(AdaptiveRenderScale& scale, double seconds, const std::function<std::pair<double, double>(double)>& frame,
                         double startMs = 0) {
    std::vector<Change> changes;
    for (double now = startMs; now < startMs + seconds * 1000.0;) {
        const auto [interval, work] = frame(now);
        now += interval;
        if (scale.OnFrame(interval, work)) changes.push_back({now, scale.scale()});
    }
    return changes;
}

TEST(AdaptiveRenderScale, RangesUpToTheDeviceRatioCappedAtTwoAndStartsAtOnePixelACssPixel) {
    const struct {
        double deviceRatio, top, start, lowest;
    } cases[] = {{3.0, 2.0, 1.0, 0.8},    {2.0, 2.0, 1.0, 0.8},   {1.5, 1.5, 0.9375, 0.6},
                 {1.0, 1.0, 1.0, 0.5},    {0.75, 0.75, 0.75, 0.5}, {0.0, 1.0, 1.0, 0.5}};
    for (const auto& c : cases) {
        AdaptiveRenderScale scale(c.deviceRatio);
        EXPECT_DOUBLE_EQ(scale.highest(), c.top) << "ratio " << c.deviceRatio;
        EXPECT_DOUBLE_EQ(scale.scale(), c.start) << "ratio " << c.deviceRatio;
        EXPECT_DOUBLE_EQ(scale.lowest(), c.lowest) << "ratio " << c.deviceRatio;
    }
}

RenderScaleSettings StartingAtTheTop() {
    RenderScaleSettings settings;
    settings.startScale = kMaxRenderScale;
    return settings;
}

TEST(AdaptiveRenderScale, MissedFramesLowerItOneHeldStepAtATimeDownToTheLowest) {
    AdaptiveRenderScale scale(3.0, StartingAtTheTop());
    const auto changes = Play(scale, 20, [](double) { return std::pair{2.5 * kOnTime, 30.0}; });
    ASSERT_FALSE(changes.empty());
    EXPECT_DOUBLE_EQ(scale.scale(), scale.lowest());
    double previous = 2.0, previousAt = 0;
    for (const Change& change : changes) {
        EXPECT_LT(change.scale, previous) << "only down while every frame misses";
        EXPECT_GE(change.atMs - previousAt, 1000.0) << "no change sooner than the hold time";
        previous = change.scale;
        previousAt = change.atMs;
    }
    EXPECT_EQ(changes.size(), 5u) << "one level at a time from 2 to 0.8";
}

TEST(AdaptiveRenderScale, RoomToSpareRaisesItBackToTheTopAndNoFurther) {
    AdaptiveRenderScale scale(3.0);
    Play(scale, 10, [](double) { return std::pair{3 * kOnTime, 40.0}; });
    ASSERT_LT(scale.scale(), 2.0);
    // On time, the engine mostly idle: a busy frame now and then (a spawn, an upload) is still room.
    const auto rises = Play(scale, 60, [](double now) {
        return std::pair{kOnTime, static_cast<int>(now / kOnTime) % 10 == 0 ? 14.0 : 4.0};
    }, 10000);
    EXPECT_DOUBLE_EQ(scale.scale(), 2.0);
    for (const Change& change : rises) EXPECT_LE(change.scale, 2.0);
}

TEST(AdaptiveRenderScale, KeepsItsLevelWhenFramesAreOnTimeWithoutRoomOrMissOnlyNowAndThen) {
    const struct {
        const char* what;
        std::function<std::pair<double, double>(double)> frame;
    } cases[] = {
        {"on time, engine busy", [](double) { return std::pair{kOnTime, 0.8 * kOnTime}; }},
        // One frame in ten dropped: a hiccup, not a device that cannot keep up.
        {"a miss in ten", [](double now) { return std::pair{static_cast<int>(now / kOnTime) % 10 == 0 ? 2 * kOnTime : kOnTime, 12.0}; }},
        // A hidden page's return: long gaps are stalls, not slow frames.
        {"stalls", [](double now) { return std::pair{static_cast<int>(now / kOnTime) % 30 == 0 ? 900.0 : kOnTime, 12.0}; }},
    };
    for (const auto& c : cases) {
        AdaptiveRenderScale scale(2.0);
        Play(scale, 5, [](double) { return std::pair{2 * kOnTime, 30.0}; });
        const double level = scale.scale();
        ASSERT_LT(level, 2.0);
        EXPECT_TRUE(Play(scale, 30, c.frame, 5000).empty()) << c.what;
        EXPECT_DOUBLE_EQ(scale.scale(), level) << c.what;
    }
}

// A device that keeps up at 1.5 but not at 1.75: every rise to 1.75 is taken back, and each
// time the next rise waits twice as long, so over two minutes the size changes a few times only.
TEST(AdaptiveRenderScale, DoesNotPumpBetweenALevelItKeepsUpWithAndOneItDoesNot) {
    AdaptiveRenderScale scale(2.0, StartingAtTheTop());
    const auto changes = Play(scale, 120, [&scale](double) {
        return scale.scale() > 1.5 ? std::pair{2 * kOnTime, 20.0} : std::pair{kOnTime, 5.0};
    });
    std::vector<double> waitsBeforeRise;  // from the drop to 1.5 to the next rise
    for (size_t i = 1; i < changes.size(); ++i) {
        if (changes[i].scale == 1.75 && changes[i - 1].scale == 1.5) waitsBeforeRise.push_back(changes[i].atMs - changes[i - 1].atMs);
    }
    ASSERT_GE(waitsBeforeRise.size(), 3u) << "it does try the level again";
    EXPECT_LE(waitsBeforeRise.size(), 6u) << changes.size() << " changes in two minutes";
    for (size_t i = 1; i < waitsBeforeRise.size(); ++i) {
        EXPECT_GE(waitsBeforeRise[i], std::min(1.9 * waitsBeforeRise[i - 1], 48000.0)) << "rise " << i;
    }
    EXPECT_DOUBLE_EQ(scale.lowest(), 0.8);
    for (const Change& change : changes) EXPECT_GE(change.scale, 1.5) << "never below the level it keeps up with";
}

}  // namespace
}  // namespace platform

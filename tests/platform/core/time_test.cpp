// How many fixed steps a frame runs, for a table of frame intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/time.h"
#include "support/case_names.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct StepCase {
    const char* name;
    std::vector<float> frames;  // unscaled frame intervals
    float timeScale;
    std::vector<int> steps;  // expected steps per frame
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, PerFrame) {
    const StepCase& c = GetParam();
    platform::TimeState time;
    time.SetTimeScale(c.timeScale);
    std::vector<int> steps;
    for (float dt : c.frames) steps.push_back(time.BeginFrame(dt));
    EXPECT_EQ(steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, FixedSteps,
    ::testing::Values(
        // 1/60 s frames against 0.02 s steps: five steps in six frames, the first frame empty.
        StepCase{"Steady60Hz", std::vector<float>(12, 1.0f / 60), 1, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        // 1/144 s frames: a step every 2.88 frames.
        StepCase{"Steady144Hz", std::vector<float>(9, 1.0f / 144), 1, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
        // Frames exactly one step long take exactly one step each, despite float rounding.
        StepCase{"Steady50Hz", std::vector<float>(5, 0.02f), 1, {1, 1, 1, 1, 1}},
        // A 2 s stall counts as a 1/15 s frame: four steps (with what the first frame left), not a hundred.
        StepCase{"StallIsCapped", {1.0f / 60, 2.0f, 1.0f / 60}, 1, {0, 4, 1}},
        StepCase{"TimeScaleZeroStopsSteps", std::vector<float>(5, 1.0f / 60), 0, {0, 0, 0, 0, 0}},
        StepCase{"HalfSpeed", std::vector<float>(4, 0.02f), 0.5f, {0, 1, 0, 1}},
        // A clock that goes backwards gives no time, and no negative debt.
        StepCase{"BackwardsClock", {-1.0f, 0.02f, -0.5f, 0.02f}, 1, {0, 1, 0, 1}},
        // A clock fault gives no time: NaN would pass a clamp and poison every clock after it.
        StepCase{"NaNInterval", {kNaN, 0.02f, kNaN, 0.02f}, 1, {0, 1, 0, 1}},
        StepCase{"InfiniteInterval", {kInf, 0.02f, -kInf, 0.02f}, 1, {0, 1, 0, 1}},
        StepCase{"NaNTimeScaleStopsTime", std::vector<float>(3, 0.02f), kNaN, {0, 0, 0}},
        StepCase{"InfiniteTimeScaleIsBounded", std::vector<float>(2, 0.02f), kInf, {5, 5}}),
    test::CaseNames{});

TEST(FixedStepsClock, ScaledAndUnscaledTimeAdvanceSeparately) {
    platform::TimeState time;
    time.SetTimeScale(0);
    time.BeginFrame(0.05f);
    time.BeginFrame(0.05f);
    EXPECT_DOUBLE_EQ(time.time(), 0.0);
    EXPECT_NEAR(time.unscaledTime(), 0.1, 1e-6);
    EXPECT_EQ(time.frameCount(), 1) << "frames count from 0";
    EXPECT_FLOAT_EQ(time.deltaTime(), 0.0f);
    time.BeginFixedStep();
    EXPECT_FLOAT_EQ(time.deltaTime(), 0.02f) << "inside a fixed step, the step is the frame time";
}

TEST(FixedStepsClock, EveryClockStaysFiniteWhateverTheIntervals) {
    platform::TimeState time;
    for (float dt : {kNaN, kInf, -kInf, 1e30f, 0.02f}) {
        time.BeginFrame(dt);
        EXPECT_TRUE(std::isfinite(time.deltaTime())) << dt;
        EXPECT_TRUE(std::isfinite(time.time())) << dt;
        EXPECT_TRUE(std::isfinite(time.unscaledTime())) << dt;
    }
}

}  // namespace

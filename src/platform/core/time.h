#pragma once
// Game time. One clock per engine, read by game code through the static accessors.
#include <cstdint>

namespace platform {

// How many fixed steps a frame runs, computed from the clock alone so it can be tested with
// a table of frame intervals.
struct FixedStepPlan {
    int steps = 0;
    double accumulator = 0;  // scaled seconds left over for the next frame
};

struct TimeSettings {
    float fixedDeltaTime = 0.02f;  // [Units: s] [Limits: > 0]
    // A longer frame (a stall, a dragged window, a phone below 15 frames a second) counts as
    // this long: game code moves kinematic bodies once a frame, and a longer move carries a
    // body past a thin trigger between two physics steps (at 20 m/s, a 0.6 m capsule crosses
    // a 1 m trigger in 0.08 s). Below 15 frames a second the game runs slower rather than
    // through what it should meet. [Units: s]
    float maximumDeltaTime = 1.0f / 15;
    // Upper bound on fixed steps in one frame, so a slow frame cannot spiral.
    int maxFixedStepsPerFrame = 5;
};

// The longest run the game plays: a day at 60 frames a second. Input scripts and replays are
// refused beyond it. [Units: frames]
inline constexpr int kLongestRunFrames = 24 * 60 * 60 * 60;

// The step a frame interval gives the clock: 0 for a negative, NaN or infinite interval (a
// clock fault, not a long frame), at most `maximum`. [Units: s]
float GameStep(float measured, float maximum);

FixedStepPlan PlanFixedSteps(double accumulator, float scaledDelta, const TimeSettings& settings);

class TimeState {
public:
    static constexpr float kLargestTimeScale = 100;  // [Units: game seconds per real second]
    TimeSettings settings;

    // Starts frame `frameCount` with the measured frame interval; returns the steps to run.
    int BeginFrame(float unscaledDelta);
    void BeginFixedStep() { inFixedStep_ = true; }
    void EndFixedStep() { inFixedStep_ = false; }

    // Inside FixedUpdate and physics callbacks, deltaTime is the fixed step.
    float deltaTime() const { return inFixedStep_ ? settings.fixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return settings.fixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    // A negative, NaN or infinite scale stops time rather than poisoning every clock after it.
    void SetTimeScale(float scale) { timeScale_ = scale >= 0 && scale <= kLargestTimeScale ? scale : (scale > 0 ? kLargestTimeScale : 0); }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    int64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int rate) { targetFrameRate_ = rate; }

private:
    float deltaTime_ = 0;
    float unscaledDelta_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    double accumulator_ = 0;
    int64_t frameCount_ = -1;  // the first frame is frame 0
    int targetFrameRate_ = 60;
    bool inFixedStep_ = false;
};

// Static access to the current engine's clock, in the game's vocabulary.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static int frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int rate);
};

}  // namespace platform

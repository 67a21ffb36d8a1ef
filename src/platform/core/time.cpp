#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace platform {
namespace {
// Frame intervals arrive as floats; this lets a 0.02 s frame hold exactly one 0.02 s step.
constexpr double kStepEpsilon = 1e-6;
}  // namespace

FixedStepPlan PlanFixedSteps(double accumulator, float scaledDelta, const TimeSettings& settings) {
    FixedStepPlan plan;
    plan.accumulator = accumulator + std::max(0.0f, scaledDelta);
    const double step = settings.fixedDeltaTime;
    // With 0.02 s steps, 0.01 carried plus a 0.035 frame runs two and leaves 0.005.
    while (plan.accumulator + kStepEpsilon >= step && plan.steps < settings.maxFixedStepsPerFrame) {
        plan.accumulator -= step;
        ++plan.steps;
    }
    // Time the cap did not let us simulate is dropped rather than carried into later frames.
    if (plan.accumulator + kStepEpsilon >= step) plan.accumulator = 0;
    // A step accepted through the epsilon can leave a tiny negative remainder.
    plan.accumulator = std::max(0.0, plan.accumulator);
    return plan;
}

float GameStep(float measured, float maximum) {
    // Written so that NaN fails the first test: std::clamp would pass it through.
    if (!(measured > 0) || !std::isfinite(measured)) return 0;
    return measured < maximum ? measured : maximum;
}

int TimeState::BeginFrame(float unscaledDelta) {
    ++frameCount_;
    unscaledDelta = GameStep(unscaledDelta, settings.maximumDeltaTime);
    unscaledDelta_ = unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    unscaledTime_ += unscaledDelta;
    time_ += deltaTime_;
    const FixedStepPlan plan = PlanFixedSteps(accumulator_, deltaTime_, settings);
    accumulator_ = plan.accumulator;
    return plan.steps;
}

float Time::deltaTime() { return Engine::Current().time().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime(); }
float Time::timeScale() { return Engine::Current().time().timeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().time().SetTimeScale(scale); }
// A float grows coarser as time runs; timeAsDouble() keeps the precision.
float Time::time() { return static_cast<float>(Engine::Current().time().time()); }
double Time::timeAsDouble() { return Engine::Current().time().time(); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime()); }
int Time::frameCount() { return static_cast<int>(Engine::Current().time().frameCount()); }
int Time::targetFrameRate() { return Engine::Current().time().targetFrameRate(); }
void Time::SetTargetFrameRate(int rate) { Engine::Current().time().SetTargetFrameRate(rate); }

}  // namespace platform

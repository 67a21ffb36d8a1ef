/*
 * Turns a measured frame interval into the step the game is given, and the time spent into the
 * wait left, with no state between calls.
 */
#include "platform/app/frame_clock.h"

namespace platform {
namespace {
constexpr int kFallbackRate = 60;
}  // namespace

float GameFrameTime(double measuredSeconds, int targetFrameRate) {
    // Negated so that a NaN interval also gives 0.
    if (!(measuredSeconds > 0)) return 0;
    if (measuredSeconds > kStallSeconds) {
        const float oneFrame = 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : kFallbackRate);
        // Target rates below 4 hit this cap: at 2, one frame would be 0.5 s and is cut to 0.25.
        return oneFrame < kStallSeconds ? oneFrame : static_cast<float>(kStallSeconds);
    }
    return static_cast<float>(measuredSeconds);
}

double FrameWaitSeconds(double elapsedSeconds, int targetFrameRate) {
    if (targetFrameRate <= 0) return 0;
    const double wait = 1.0 / targetFrameRate - elapsedSeconds;
    return wait > 0 ? wait : 0;
}

}  // namespace platform

#include "platform/app/render_scale.h"

#include <algorithm>

namespace platform {
namespace {

// The levels below the top, as shares of the cap: a step is some 12 % of the pixels' side, small
// enough not to jump out, large enough to matter to the fill rate. The lowest keeps text legible.
constexpr double kLevelShares[] = {1.0, 0.875, 0.75, 0.625, 0.5, 0.4};
constexpr double kLowestScale = 0.5;

std::vector<double> LevelsFor(double devicePixelRatio) {
    const double top = std::clamp(devicePixelRatio > 0 ? devicePixelRatio : 1.0, kLowestScale, kMaxRenderScale);
    std::vector<double> levels;
    for (const double share : kLevelShares) {
        const double scale = top * share;
        if (scale < kLowestScale - 1e-9) {
            // The last step stops at the lowest scale rather than skip it.
            if (levels.back() > kLowestScale + 1e-9) levels.push_back(kLowestScale);
            break;
        }
        levels.push_back(scale);
    }
    return levels;
}

}  // namespace

AdaptiveRenderScale::AdaptiveRenderScale(double devicePixelRatio, RenderScaleSettings settings)
    : settings_(settings), levels_(LevelsFor(devicePixelRatio)), calmNeededMs_(settings.calmMsToRaise) {}

void AdaptiveRenderScale::SetDevicePixelRatio(double devicePixelRatio) {
    levels_ = LevelsFor(devicePixelRatio);
    level_ = 0;
    windowMs_ = 0;
    windowFrames_ = windowMisses_ = 0;
    calmMs_ = 0;
    sinceChangeMs_ = 0;
}

bool AdaptiveRenderScale::Change(int step) {
    const int next = std::clamp(level_ + step, 0, static_cast<int>(levels_.size()) - 1);
    if (next == level_) return false;
    const bool rise = step < 0;
    // A drop soon after a rise says the rise was one level too many: the next waits longer.
    if (!rise && lastChangeWasRise_ && sinceChangeMs_ < settings_.takenBackWithinMs) {
        calmNeededMs_ = std::min(calmNeededMs_ * 2, settings_.maxCalmMsToRaise);
    }
    level_ = next;
    lastChangeWasRise_ = rise;
    sinceChangeMs_ = 0;
    calmMs_ = 0;
    windowMs_ = 0;
    windowFrames_ = windowMisses_ = 0;
    return true;
}

bool AdaptiveRenderScale::OnFrame(double intervalMs, double workMs) {
    if (!(intervalMs > 0) || intervalMs >= settings_.stallMs) return false;
    sinceChangeMs_ += intervalMs;
    const bool missed = intervalMs > settings_.targetFrameMs * settings_.missFactor;
    windowMs_ += intervalMs;
    ++windowFrames_;
    if (missed) ++windowMisses_;
    const bool room = !missed && workMs <= settings_.targetFrameMs * settings_.roomWorkShare;
    calmMs_ = room ? calmMs_ + intervalMs : 0;

    const bool held = sinceChangeMs_ >= settings_.holdMs;
    if (windowMs_ >= settings_.windowMs) {
        const bool tooManyMissed = windowMisses_ >= settings_.dropMissShare * windowFrames_;
        windowMs_ = 0;
        windowFrames_ = windowMisses_ = 0;
        if (held && tooManyMissed) return Change(+1);
    }
    if (held && calmMs_ >= calmNeededMs_) return Change(-1);
    return false;
}

}  // namespace platform

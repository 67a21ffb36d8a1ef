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
    : settings_(settings), levels_(LevelsFor(devicePixelRatio)), level_(StartLevel()), calmNeededMs_(settings.calmMsToRaise) {}

int AdaptiveRenderScale::StartLevel() const {
    int level = 0;
    while (level + 1 < static_cast<int>(levels_.size()) && levels_[level] > settings_.startScale + 1e-9) ++level;
    return level;
}

void AdaptiveRenderScale::SetDevicePixelRatio(double devicePixelRatio) {
    levels_ = LevelsFor(devicePixelRatio);
    level_ = StartLevel();
    windowMs_ = 0;
    windowFrames_ = windowMisses_ = windowRoomy_ = 0;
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
    windowFrames_ = windowMisses_ = windowRoomy_ = 0;
    return true;
}

bool AdaptiveRenderScale::OnFrame(double intervalMs, double workMs) {
    if (!(intervalMs > 0) || intervalMs >= settings_.stallMs) return false;
    sinceChangeMs_ += intervalMs;
    const bool missed = intervalMs > settings_.targetFrameMs * settings_.missFactor;
    windowMs_ += intervalMs;
    ++windowFrames_;
    if (missed) ++windowMisses_;
    if (!missed && workMs <= settings_.targetFrameMs * settings_.roomWorkShare) ++windowRoomy_;
    if (windowMs_ < settings_.windowMs) return false;

    const double frames = windowFrames_;
    const bool tooManyMissed = windowMisses_ >= settings_.dropMissShare * frames;
    const bool calm = windowMisses_ <= settings_.calmMissShare * frames && windowRoomy_ >= settings_.roomFrameShare * frames;
    calmMs_ = calm ? calmMs_ + windowMs_ : 0;
    windowMs_ = 0;
    windowFrames_ = windowMisses_ = windowRoomy_ = 0;
    if (sinceChangeMs_ < settings_.holdMs) return false;
    if (tooManyMissed) return Change(+1);
    if (calmMs_ >= calmNeededMs_) return Change(-1);
    return false;
}

}  // namespace platform

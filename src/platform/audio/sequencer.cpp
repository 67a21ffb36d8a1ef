#include "platform/audio/sequencer.h"

#include <cmath>

namespace platform {

void Sequencer::Start(const SongPattern& pattern, double stepSeconds, double at) {
    pattern_ = &pattern;
    stepSeconds_ = stepSeconds;
    start_ = at;
    loop_ = 0;
    next_ = 0;
}

double Sequencer::NextBoundary(double time, int every) const {
    if (!pattern_ || every <= 0 || stepSeconds_ <= 0) return time;
    const double span = stepSeconds_ * every;
    // A hair of slack, so a time that is a boundary but for rounding counts as one.
    const double count = std::ceil((time - start_) / span - 1e-9);
    return start_ + std::max(0.0, count) * span;
}

}  // namespace platform

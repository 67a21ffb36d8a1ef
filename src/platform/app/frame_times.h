#pragma once
// Frame pacing of a run in a window: the time from one presented frame to the next, kept
// from the first frame on, summed up for the result line.
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class FrameTimes {
public:
    // One frame's time, from the previous frame's presentation to this one's. [Units: s]
    void Add(double seconds) { seconds_.push_back(seconds); }
    size_t count() const { return seconds_.size(); }

    // {"median":…, "p95":…, "p99":…, "over_16_7":…, "over_33_3":…} with the times in
    // milliseconds (nearest-rank percentiles) and the counts of frames longer than one and
    // two sixtieths of a second; the times are null when there were no frames.
    nlohmann::json Summary() const;

private:
    std::vector<double> seconds_;
};

}  // namespace platform

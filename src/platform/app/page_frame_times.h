#pragma once
// The engine's cost per frame over the last seconds, as the page's test hook and measurements
// read it: the simulation (everything of a frame but drawing) and the render submission (the
// render systems' work, down to the GL calls), each as a median and a 95th percentile.
#include <deque>

#include <nlohmann/json.hpp>

namespace platform {

class PageFrameTimes {
public:
    explicit PageFrameTimes(double keepMs = 5000.0) : keepMs_(keepMs) {}

    // A frame that ended at `nowMs`, with its two parts. Frames older than the kept span go.
    void Add(double nowMs, double simulationMs, double renderMs);

    // {"frames":N,"seconds":S,"simulation":{"median":…,"p95":…,"mean":…},"render":{…},
    // "total":{"frames":…,"simulationMs":…}}; null with no frame. The total counts every frame
    // since the start: two readings give the mean cost of the frames between them, which is
    // what compares with a native run's time per frame.
    nlohmann::json Json() const;

private:
    struct Frame {
        double endMs, simulationMs, renderMs;
    };
    double keepMs_;
    std::deque<Frame> frames_;
    long long totalFrames_ = 0;
    double totalSimulationMs_ = 0;
};

// The value at `fraction` (0.5 the median, 0.95 the 95th percentile) of unsorted samples: the
// smallest sample that at least that share of the samples do not exceed. 0 for none.
double PageTimePercentile(std::vector<double> samples, double fraction);

}  // namespace platform

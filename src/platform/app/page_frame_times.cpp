/*
 * Keeps a sliding window of per-frame costs, which Add trims by end time and Json sums up, beside
 * running totals that trimming leaves alone.
 */
#include "platform/app/page_frame_times.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

double PageTimePercentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(samples.size()));
    // Ten samples at 0.95 give rank ceil(9.5) = 10, so index 9; a fraction of 0 gives rank 0,
    // raised to 1 so the subtraction cannot wrap.
    const size_t at = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

void PageFrameTimes::Add(double nowMs, double simulationMs, double renderMs) {
    // Frames must arrive in time order: trimming stops at the first one young enough, and one
    // exactly keepMs_ old stays.
    frames_.push_back({nowMs, simulationMs, renderMs});
    ++totalFrames_;
    totalSimulationMs_ += simulationMs;
    while (!frames_.empty() && frames_.front().endMs < nowMs - keepMs_) frames_.pop_front();
}

nlohmann::json PageFrameTimes::Json() const {
    if (frames_.empty()) return nullptr;
    std::vector<double> simulation, render;
    for (const Frame& frame : frames_) {
        simulation.push_back(frame.simulationMs);
        render.push_back(frame.renderMs);
    }
    const auto summary = [](const std::vector<double>& samples) {
        double sum = 0;
        for (const double sample : samples) sum += sample;
        return nlohmann::json{{"median", PageTimePercentile(samples, 0.5)},
                              {"p95", PageTimePercentile(samples, 0.95)},
                              {"mean", sum / static_cast<double>(samples.size())}};
    };
    // The span runs from the first kept frame's end to the last one's, so N frames cover N - 1
    // intervals and a single frame gives 0 seconds.
    return {{"frames", frames_.size()},
            {"seconds", (frames_.back().endMs - frames_.front().endMs) / 1000.0},
            {"simulation", summary(simulation)},
            {"render", summary(render)},
            {"total", {{"frames", totalFrames_}, {"simulationMs", totalSimulationMs_}}}};
}

}  // namespace platform

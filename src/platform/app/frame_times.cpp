#include "platform/app/frame_times.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Frames slower than these miss one, or two, refreshes of a 60 Hz screen. [Units: s]
constexpr double kOneRefresh = 1.0 / 60;
constexpr double kTwoRefreshes = 2.0 / 60;

// The nearest-rank percentile of sorted values: the smallest that at least p % of them do not exceed.
double NearestRank(const std::vector<double>& sorted, double percent) {
    const double rank = std::ceil(percent / 100 * static_cast<double>(sorted.size()));
    const size_t index = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

int CountOver(const std::vector<double>& values, double limit) {
    return static_cast<int>(std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; }));
}

}  // namespace

nlohmann::json FrameTimes::Summary() const {
    nlohmann::json summary = {{"median", nullptr}, {"p95", nullptr}, {"p99", nullptr},
                              {"over_16_7", CountOver(seconds_, kOneRefresh)},
                              {"over_33_3", CountOver(seconds_, kTwoRefreshes)}};
    if (seconds_.empty()) return summary;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    summary["median"] = NearestRank(sorted, 50) * 1000;
    summary["p95"] = NearestRank(sorted, 95) * 1000;
    summary["p99"] = NearestRank(sorted, 99) * 1000;
    return summary;
}

}  // namespace platform

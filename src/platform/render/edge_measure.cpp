/*
 * Flattens the picture into one plane of luma values, then slides a 3x3 window over the inner
 * pixels, counting the high-contrast ones and, among those, the in-between ones.
 */
#include "platform/render/edge_measure.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr int kStrongSpan = 80;                   // [Units: luma of 0..255]
constexpr double kMixedLow = 0.2, kMixedHigh = 0.8;  // of the span

}  // namespace

EdgeMeasure MeasureEdges(const uint8_t* pixels, int width, int height, int channels) {
    EdgeMeasure measure;
    // Below 3x3 no pixel has a full neighbourhood, so both counts stay 0.
    if (width < 3 || height < 3) return measure;
    // Rec. 709 luma of the stored (sRGB) values.
    std::vector<float> luma(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < luma.size(); ++i) {
        const uint8_t* p = pixels + i * static_cast<size_t>(channels);
        luma[i] = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            float low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const float l = luma[static_cast<size_t>(y + dy) * static_cast<size_t>(width) + static_cast<size_t>(x + dx)];
                    low = std::min(low, l);
                    high = std::max(high, l);
                }
            }
            // Passing this test also means the division below has a span of at least 80, never 0.
            if (high - low < kStrongSpan) continue;
            ++measure.strongEdges;
            // With low 20 and high 220, a centre of 100 lies 0.4 across and counts as mixed; 210
            // lies 0.95 across and does not.
            const double across = (luma[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] - low) / (high - low);
            if (across >= kMixedLow && across <= kMixedHigh) ++measure.mixed;
        }
    }
    return measure;
}

}  // namespace platform

#pragma once
// How smooth a picture's edges are, as one number: of the pixels on a strong edge (their 3x3
// neighbourhood spans at least 80 of 255 in luma), the share that are mixed (their own luma
// lies 20 % to 80 % of the way across that span). A picture drawn with one sample a pixel
// scores about 8 %, one supersampled 4 times about 32 %. No GL: it reads plain pixels.
#include <cstddef>
#include <cstdint>

namespace platform {

struct EdgeMeasure {
    size_t strongEdges = 0;  // pixels on a strong edge
    size_t mixed = 0;        // of those, the mixed ones
    double MixedFraction() const { return strongEdges ? static_cast<double>(mixed) / static_cast<double>(strongEdges) : 0.0; }
};

// Over width x height pixels of `channels` bytes each (3 or 4; red, green, blue first), rows
// one after the other in either order. The outermost pixels are left out: they have no full
// neighbourhood.
EdgeMeasure MeasureEdges(const uint8_t* pixels, int width, int height, int channels);

}  // namespace platform

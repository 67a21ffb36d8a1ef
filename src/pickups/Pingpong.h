#pragma once
// The triangle wave the moving props follow: rises from 0 to length over t in [0, length],
// falls back to 0 at 2 x length, and repeats.
#include <cmath>

inline float Pingpong(float t, float length) {
    const float period = 2 * length;
    const float r = t - std::floor(t / period) * period;
    return length - std::abs(r - length);
}

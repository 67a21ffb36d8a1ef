// Vectors, numbers, angles and the point layouts of the utility class.
#include <cmath>

#include "util/A.h"

namespace {

// t wrapped into [0, length]; the clamp catches the rounding of t - floor(t / length) * length.
// A span of length 0 holds only 0, so that a degenerate span never turns a position into NaN.
float Repeat(float t, float length) {
    if (length == 0) return 0;
    const float wrapped = t - std::floor(t / length) * length;
    if (wrapped < 0) return 0;
    if (wrapped > length) return length;
    return wrapped;
}

// The golden angle of the sunflower spiral, in radians.
constexpr float kSpiralStep = 10.159911f;

}  // namespace

platform::Vector3 A::Median(const platform::Vector3& v0, const platform::Vector3& v1) { return (v0 + v1) * 0.5f; }

platform::Vector3 A::Lerp(const platform::Vector3& a, const platform::Vector3& b, float t) { return a + (b - a) * t; }

platform::Vector3 A::QuadraticLerp(const platform::Vector3& a, const platform::Vector3& b, const platform::Vector3& c,
                                   float t) {
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

platform::Vector3 A::CubicCurve(const platform::Vector3& a, const platform::Vector3& b, const platform::Vector3& c,
                                const platform::Vector3& d, float t) {
    return Lerp(QuadraticLerp(a, b, c, t), QuadraticLerp(b, c, d, t), t);
}

float A::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

float A::Spike(float t) {
    const float u = t <= 0.5f ? t : Flip(t);
    return (2 * u) * (2 * u);
}

int A::LoopInteger(int raw, int clampMax) {
    if (clampMax == 0) return raw;  // no cycle to loop over
    if (clampMax == -1) return 0;   // also keeps INT_MIN % -1 from overflowing
    return raw % clampMax;
}

float A::Atan2(float y, float x) { return std::atan2(y, x) * RadDeg; }

float A::RepN(float f, float n) { return n >= 0 ? Repeat(f, n) : -Repeat(-f, -n); }

float A::RepAB(float f, float a, float b) { return RepN(f - a, b - a) + a; }

float A::Rep(float f, float a, bool cw) { return RepAB(f, a, cw ? a + 360 : a - 360); }

float A::EngineOrReal(float ang, bool isEngine) {
    if (!isEngine) return Repeat(ang, 360);
    return Repeat(540 - Repeat(ang + 90, 360), 360);
}

float A::LookForward(const platform::Vector3& a, const platform::Vector3& b, bool isEngine) {
    return EngineOrReal(std::atan2(b.y - a.y, b.x - a.x) * RadDeg, isEngine);
}

std::vector<platform::Vector3> A::DistributePos(const platform::Vector3& center, int count, float radius) {
    std::vector<platform::Vector3> points;
    if (count <= 0) return points;
    if (count == 1) return {center};
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(count - 1);
        const float r = radius * std::sqrt(s);
        const float theta = static_cast<float>(i) * kSpiralStep;
        points.emplace_back(center.x + std::cos(theta) * r, center.y, center.z + std::sin(theta) * r);
    }
    return points;
}

platform::Vector3 A::DirToRotatedDir(const platform::Vector3& dir, const platform::Vector3& towards, float angle) {
    const platform::Quaternion q = platform::LookRotation(dir, platform::axis::kUp);
    // A zero axis names no turn at all.
    const platform::Quaternion a = glm::dot(towards, towards) < 1e-12f
                                       ? platform::IdentityRotation()
                                       : glm::angleAxis(angle * platform::kDeg2Rad, glm::normalize(towards));
    return (q * a) * platform::axis::kForward;
}

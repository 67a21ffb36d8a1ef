/*
 * Works out how much sun and sky light a face gets, and uses that for an upward face to scale down
 * lighting that is too bright.
 */
#include "platform/render/lighting.h"

#include <algorithm>

namespace platform {
namespace {

constexpr float kSkyBelow = 0.45f;  // the sky's share reaching a face that looks straight down

}  // namespace

Color LightReaching(const LightingState& lighting, const Vector3& normal) {
    const float sun = std::max(0.0f, glm::dot(normal, -lighting.lightDirection));
    // Sky share by normal.y: 1 facing up, 0.725 sideways, 0.45 straight down.
    const float sky = kSkyBelow + (1 - kSkyBelow) * (normal.y * 0.5f + 0.5f);
    const Color& s = lighting.lightColor;
    const Color& a = lighting.ambient;
    return {s.r * sun + a.r * sky, s.g * sun + a.g * sky, s.b * sun + a.b * sky, 1};
}

LightingState BalanceLight(LightingState lighting) {
    const Color top = LightReaching(lighting, {0, 1, 0});
    const float brightest = std::max({top.r, top.g, top.b});
    if (brightest <= 1) return lighting;
    // Light is linear in both colours, so one factor suffices: brightest 1.25 gives 0.8.
    const float k = 1 / brightest;
    for (Color* c : {&lighting.lightColor, &lighting.ambient}) {
        c->r *= k;
        c->g *= k;
        c->b *= k;
    }
    return lighting;
}

}  // namespace platform

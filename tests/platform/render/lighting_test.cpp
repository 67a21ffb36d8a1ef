// The light a frame is drawn with stays in range: a level face in full sun never receives more
// than 1, whatever the scene sets, and the balance of sun and sky survives the scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/render/lighting.h"
#include "support/case_names.h"

namespace {

using platform::Color;
using platform::LightingState;
using platform::Vector3;

struct LightCase {
    const char* name;
    Color sun, sky;
    Vector3 direction;
    bool scaled;  // whether the light is too strong as given
};

const LightCase kLights[] = {
    {"the game's sun and sky", {0.78f, 0.75f, 0.7f, 1}, {0.4f, 0.42f, 0.48f, 1}, {0.35f, -1, 0.55f}, true},
    {"a scene's bright ambient", {0.5f, 0.49f, 0.46f, 1}, {0.9f, 0.9f, 0.95f, 1}, {0, -1, 0}, true},
    {"a blue sky only", {0, 0, 0, 1}, {0.2f, 0.4f, 1.6f, 1}, {0, -1, 0}, true},
    {"a dim evening", {0.3f, 0.2f, 0.1f, 1}, {0.2f, 0.2f, 0.3f, 1}, {0.8f, -0.3f, 0.2f}, false},
    {"a sun from below the horizon", {2, 2, 2, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 1, 0}, false},
};

class BalancedLight : public ::testing::TestWithParam<LightCase> {};

float Brightest(const Color& c) { return std::max({c.r, c.g, c.b}); }

TEST_P(BalancedLight, ALevelFaceInFullSunGetsAtMostOneAndTheRatiosStay) {
    const LightCase& c = GetParam();
    LightingState given;
    given.lightColor = c.sun;
    given.ambient = c.sky;
    given.lightDirection = glm::normalize(c.direction);
    const LightingState balanced = platform::BalanceLight(given);
    const float top = Brightest(platform::LightReaching(balanced, {0, 1, 0}));
    EXPECT_LE(top, 1 + 1e-5f);
    if (c.scaled) {
        EXPECT_NEAR(top, 1, 1e-5f) << "too strong a light is scaled to just in range, not dimmer";
    } else {
        EXPECT_NEAR(top, Brightest(platform::LightReaching(given, {0, 1, 0})), 1e-6f) << "a light in range is left alone";
    }
    // One factor for both: what the sun adds beside the sky, and each one's hue, are as given.
    const float k = c.sky.b > 0 ? balanced.ambient.b / c.sky.b : 1;
    EXPECT_NEAR(balanced.lightColor.r, c.sun.r * k, 1e-5f);
    EXPECT_NEAR(balanced.ambient.r, c.sky.r * k, 1e-5f);
    EXPECT_NEAR(balanced.ambient.g, c.sky.g * k, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Lights, BalancedLight, ::testing::ValuesIn(kLights),
                         test::CaseNames{});

TEST(LightReaching, FacesTurnedFromTheSunGetClearlyLessThanTheTop) {
    LightingState light;
    light.lightColor = {0.78f, 0.75f, 0.7f, 1};
    light.ambient = {0.4f, 0.42f, 0.48f, 1};
    light.lightDirection = glm::normalize(Vector3(0.35f, -1, 0.55f));
    light = platform::BalanceLight(light);
    const float top = Brightest(platform::LightReaching(light, {0, 1, 0}));
    // The face toward the camera (which looks along +z), the far face, a side, the underside.
    for (const Vector3 n : {Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, -1, 0)}) {
        EXPECT_LT(Brightest(platform::LightReaching(light, n)), top * 0.75f) << n.x << " " << n.y << " " << n.z;
    }
}

}  // namespace

// Scene objects, the camera and the canvas through the utility class.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "util/A.h"
#include "util_test_support.h"

namespace {

using platform::GameObject;
using platform::Ref;
using platform::Transform;
using platform::Vector3;
using test::util::ExpectNear;

// Runs the helpers of A that work on live objects: searching transforms, logging a relative
// direction, pushing rigid bodies and converting screen positions to world positions. Each fixture
// builds on test::EngineTest, the objects are placed with At, and Frames moves the engine on where
// a destruction or a physics step has to take effect before the result is read. HitDir returns
// nothing to compare, so its log lines are checked. The camera is not passed to A either; it is
// found by its tag, which is why the camera tests change the tag or turn the object.
GameObject* At(const char* name, const Vector3& position) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    return object;
}

// ---- Nearest ----

struct NearestCase {
    const char* name;
    std::vector<Vector3> positions;
    std::vector<int> destroyed;  // indices destroyed before the search
    int expected;                // index of the answer, -1 for none
};

// EngineTest already brings in ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second copy of that base.
class ANearest : public test::EngineTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(ANearest, PicksTheClosestWithinReach) {
    const NearestCase& c = GetParam();
    std::vector<Ref<Transform>> ts;
    for (const Vector3& p : c.positions) ts.emplace_back(At("entry", p)->transform());
    for (int i : c.destroyed) platform::Destroy(ts[static_cast<size_t>(i)]->gameObject());
    Frames(1);  // destroyed objects are freed at the end of the frame
    // The answer is compared by identity, not by position, so the tie case can tell which of two
    // equally distant entries was chosen.
    Transform* expected = c.expected < 0 ? nullptr : ts[static_cast<size_t>(c.expected)].get();
    EXPECT_EQ(A::Nearest({0, 0, 0}, ts), expected);
}

// The first entry is the answer until a closer one within reach replaces it. Distances 9, 3 and 5
// give index 1; in the tie 4 replaces 9, but the second 4 is not closer and changes nothing. When
// all are too far the first entry remains, and if that one was destroyed the result is null,
// although a living entry exists at 3000.
INSTANTIATE_TEST_SUITE_P(
    A, ANearest,
    ::testing::Values(NearestCase{"Empty", {}, {}, -1},
                      NearestCase{"Closest", {{0, 0, 9}, {3, 0, 0}, {0, -5, 0}}, {}, 1},
                      NearestCase{"TieGoesToTheEarlier", {{0, 0, 9}, {0, 4, 0}, {4, 0, 0}}, {}, 1},
                      NearestCase{"AllOutOfReachGivesTheFirst", {{1000, 0, 0}, {0, 2000, 0}}, {}, 0},
                      NearestCase{"DestroyedEntriesAreSkipped", {{1, 0, 0}, {5, 0, 0}}, {0}, 1},
                      NearestCase{"DestroyedFirstStillStandsWhenNoneIsInReach", {{1, 0, 0}, {0, 0, 3000}}, {0}, -1}),
    test::CaseNames{});

// ---- HitDir ----

struct HitDirCase {
    // The field other is an offset from t, not a world position, and yaw turns t before the call.
    // side and ahead are the two messages in the order they are logged.
    const char* name;
    float yaw;
    Vector3 other;
    const char* side;
    const char* ahead;
};

class AHitDir : public test::EngineTest, public ::testing::WithParamInterface<HitDirCase> {};

// t stands at (10, 0, 10) and not at the origin, so a result computed from the position of other
// alone would come out wrong. The capture starts after the objects are placed, which leaves just
// the two lines of HitDir in it.
TEST_P(AHitDir, LogsTheSideAndWhetherAhead) {
    const HitDirCase& c = GetParam();
    GameObject* t = At("t", {10, 0, 10});
    t->transform()->SetRotation(platform::Euler(0, c.yaw, 0));
    GameObject* other = At("other", Vector3(10, 0, 10) + c.other);
    const test::LogCapture log;
    A::HitDir(t->transform(), other->transform());
    ASSERT_EQ(log.lines().size(), 2u) << log.Text();
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Debug);
    EXPECT_EQ(log.lines()[0].message, c.side);
    EXPECT_EQ(log.lines()[1].message, c.ahead);
}

// The message names the side opposite to where other lies: on the left of t it is "Is moving
// right". An offset of zero is neither left nor ahead and falls to "left" and "back". In
// TurnedFrame the right axis of t is -z, so the offset (2, 0, 1) is 2 ahead and 1 to the left.
INSTANTIATE_TEST_SUITE_P(A, AHitDir,
                         ::testing::Values(HitDirCase{"LeftAndAhead", 0, {-1, 0, 1}, "Is moving right", "Is moving forward"},
                                           HitDirCase{"RightAndBehind", 0, {1, 0, -1}, "Is moving left", "Is moving back"},
                                           HitDirCase{"Level", 0, {0, 0, 0}, "Is moving left", "Is moving back"},
                                           // Turned to face +x: +x is ahead and +z is on the left.
                                           HitDirCase{"TurnedFrame", 90, {2, 0, 1}, "Is moving right", "Is moving forward"}),
                         test::CaseNames{});

// ---- ApplyExplosion ----

class AExplosion : public test::EngineTest {
protected:
    // Gravity is off so that the velocity read after a frame comes from the explosion alone.
    platform::Rigidbody* Body(const Vector3& position, float mass) {
        platform::Rigidbody* body = At("body", position)->AddComponent<platform::Rigidbody>();
        body->SetUseGravity(false);
        body->SetMass(mass);
        return body;
    }
};

TEST_F(AExplosion, ThrowsEveryBodyAwayFromTheCentreWithinAQuarterOfTheForce) {
    const test::util::SeededShared seed(21);
    const Vector3 center{0, 1, 0};
    // The null entry must be passed over without stopping the loop, because the body after it is
    // expected to be thrown too.
    std::vector<platform::Rigidbody*> bodies{Body({3, 1, 0}, 2), Body({0, 1, -4}, 1), nullptr, Body({1, 2, 1}, 0.5f)};
    A::ApplyExplosion(bodies, center, 10);
    Frames(1, 0.02f);
    for (platform::Rigidbody* body : bodies) {
        if (!body) continue;
        // The position is read after the step. A body thrown straight away from the centre stays
        // on the same line, so the direction is still the one it was pushed in.
        const Vector3 away = glm::normalize(body->position() - center);
        const Vector3 velocity = body->velocity();
        // An impulse: the change of velocity is strength / mass, strength within 7.5..12.5.
        const float speed = glm::length(velocity) * body->mass();
        // speed is already multiplied by the mass, which makes one range fit all bodies: a mass of
        // 2 thrown with strength 10 moves at 5, and 5 * 2 is 10 again.
        EXPECT_GE(speed, 7.5f - 1e-3f);
        EXPECT_LE(speed, 12.5f + 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(velocity), away), 1, 1e-4f);
    }
}

// The vector from the centre to the body is zero here, and normalising it would give NaN, which
// could then spread through the body's motion. The expected push is none at all.
TEST_F(AExplosion, ABodyAtTheCentreStaysPut) {
    platform::Rigidbody* body = Body({0, 1, 0}, 1);
    A::ApplyExplosion({body}, {0, 1, 0}, 10);
    Frames(1, 0.02f);
    const Vector3 velocity = body->velocity();
    EXPECT_FALSE(std::isnan(velocity.x));
    ExpectNear(velocity, {0, 0, 0});
}

// ---- camera and canvas ----

class ACamera : public test::EngineTest {
protected:
    // A camera at (0, 0, -10) looking along +z, 60 degrees up and down, on the 540 x 960 screen.
    void SetUp() override {
        // The tag is what makes this the camera that A uses; the component alone is not enough, as
        // the test without a main camera shows.
        GameObject* eye = At("Main Camera", {0, 0, -10});
        eye->SetTag(platform::Camera::kMainCameraTag);
        camera = eye->AddComponent<platform::Camera>();
    }
    // Half the width of the view 10 units in front of the camera.
    const float halfWidth = 10 * std::tan(30 * platform::kDeg2Rad) * (540.0f / 960.0f);
    platform::Camera* camera = nullptr;
};

// The third argument is the world z of a plane, not a distance from the camera. With the eye at z
// = -10, the plane z = 0 is 10 away and its right edge lies at halfWidth, about 3.25; the plane z
// = 10 is 20 away, so the edge is twice as far out. Pixel (270, 480) and viewport (0.5, 0.5) are
// both the middle of the view.
TEST_F(ACamera, ScreenAndViewportPointsMeetThePlaneOfTheirZ) {
    ExpectNear(A::ScreenToWorld(270, 480, 0), {0, 0, 0});
    ExpectNear(A::ScreenToWorld(540, 480, 0), {halfWidth, 0, 0}, 1e-3f);
    ExpectNear(A::ScreenToWorld(540, 480, 10), {2 * halfWidth, 0, 10}, 1e-3f);
    ExpectNear(A::ViewportToWorld(0.5f, 0.5f, 5), {0, 0, 5});
    ExpectNear(A::ViewportToWorld(0, 0.5f, 0), {-halfWidth, 0, 0}, 1e-3f);
}

// The plane z = -20 lies behind an eye at z = -10 that looks along +z. After the turn the middle
// ray runs along +x, parallel to the plane z = 5, and never meets it.
TEST_F(ACamera, APlaneBehindOrAlongTheViewGivesZero) {
    EXPECT_EQ(A::ScreenToWorld(270, 480, -20), Vector3(0));
    EXPECT_EQ(A::ViewportToWorld(0.5f, 0.5f, -20), Vector3(0));
    camera->transform()->SetRotation(platform::Euler(0, 90, 0));  // looking along +x
    EXPECT_EQ(A::ViewportToWorld(0.5f, 0.5f, 5), Vector3(0));
}

TEST_F(ACamera, WithoutAMainCameraEverythingIsZero) {
    // The camera component stays alive and only the tag changes, so the lookup by tag is what
    // fails here.
    camera->gameObject()->SetTag("Untagged");
    EXPECT_EQ(A::ScreenToWorld(270, 480, 0), Vector3(0));
    EXPECT_EQ(A::ViewportToWorld(0.5f, 0.5f, 0), Vector3(0));
    EXPECT_EQ(A::GetWorldPositionOfCanvasElement(nullptr), platform::Vector2(0, 0));
}

TEST_F(ACamera, CanvasElementIsSeenInItsOwnPlane) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<platform::Canvas>();
    GameObject* element = GameObject::Create("Counter");
    element->transform()->SetParent(canvas->transform(), false);
    auto* rect = element->AddComponent<platform::RectTransform>();
    // At the right edge of the screen, half way up: the camera sees that pixel at the right
    // edge of its view where the view crosses the canvas plane z = 0.
    element->transform()->SetPosition({540, 480, 0});
    // The element's position is in pixels, while the result is in world units: (540, 480) becomes
    // about (3.25, 0).
    const platform::Vector2 world = A::GetWorldPositionOfCanvasElement(rect);
    EXPECT_NEAR(world.x, halfWidth, 1e-3f);
    EXPECT_NEAR(world.y, 0, 1e-3f);

    camera->transform()->SetRotation(platform::Euler(0, 180, 0));  // the canvas plane now lies behind
    EXPECT_EQ(A::GetWorldPositionOfCanvasElement(rect), platform::Vector2(0, 0));
    EXPECT_EQ(A::GetWorldPositionOfCanvasElement(nullptr), platform::Vector2(0, 0));
}

}  // namespace

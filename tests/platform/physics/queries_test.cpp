// Closest points, bounds, ray casts and the plane-ray helper.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/expect_near.h"

#include "physics_test_support.h"

namespace {

using platform::Euler;
using platform::GameObject;
using platform::Plane;
using platform::Ray;
using platform::Vector3;

using test::ExpectNear;

class PhysicsQueries : public test::PhysicsTest {};

// Both points are in world space, while the box under test is set up in local terms.
struct ClosestCase {
    const char* name;
    Vector3 query;
    Vector3 expected;
};

class PhysicsClosestPointOnBox : public test::PhysicsTest, public ::testing::WithParamInterface<ClosestCase> {};

// A 4 x 2 x 2 box centred at (10, 0, 0) once its collider's centre is applied, turned 90
// degrees about y, so its long side runs along z.
TEST_P(PhysicsClosestPointOnBox, MatchesTheTurnedScaledBox) {
    GameObject* object = Object("box", {10, 0, -1});
    object->transform()->SetRotation(Euler(0, 90, 0));
    object->transform()->SetLocalScale({2, 1, 1});
    platform::BoxCollider* box = Box(object, {2, 2, 2});
    box->SetCenter({-0.5f, 0, 0});  // -0.5 local x, scaled by 2 and turned: +1 world z
    // In world space the box spans x 9 to 11, y -1 to 1 and z -2 to 2, because the doubled local x
    // now lies along z. An outside point is clamped on each axis, so (15, 5, -9) gives (11, 1,
    // -2); a point inside or on the surface comes back unchanged.
    ExpectNear(box->ClosestPoint(GetParam().query), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsClosestPointOnBox,
                         ::testing::Values(ClosestCase{"OutsideFace", {13, 0, 0}, {11, 0, 0}},
                                           ClosestCase{"OutsideEnd", {10, 0, 5}, {10, 0, 2}},
                                           ClosestCase{"OutsideCorner", {15, 5, -9}, {11, 1, -2}},
                                           ClosestCase{"OnSurface", {11, 0.5f, 1}, {11, 0.5f, 1}},
                                           ClosestCase{"Inside", {10.2f, -0.3f, 1.5f}, {10.2f, -0.3f, 1.5f}}),
                         test::CaseNames{});

TEST_F(PhysicsQueries, ClosestPointOnSphereAndCapsuleIsThePositionInsideAndOnTheSurfaceOutside) {
    GameObject* ball = Object("ball", {0, 0, 0});
    platform::SphereCollider* sphere = Sphere(ball, 1);
    ExpectNear(sphere->ClosestPoint({0, 3, 0}), {0, 1, 0});
    ExpectNear(sphere->ClosestPoint({0.2f, 0.1f, 0}), {0.2f, 0.1f, 0});

    GameObject* pill = Object("pill", {0, 0, 10});
    // The height of 3 includes both round ends, which leaves 3 - 2 * 0.5 = 2 for the segment.
    platform::CapsuleCollider* capsule = Capsule(pill, 0.5f, 3);
    capsule->SetDirection(2);  // along z: the segment runs from z 9 to 11
    // The nearest point of the segment is (0, 0, 10.5), and the surface lies one radius from it
    // towards the query, at x 0.5.
    ExpectNear(capsule->ClosestPoint({2, 0, 10.5f}), {0.5f, 0, 10.5f});
    // Past the end of the segment the round cap decides: 11 + 0.5 = 11.5.
    ExpectNear(capsule->ClosestPoint({0, 0, 20}), {0, 0, 11.5f});
    // Only 0.3 from the axis, less than the radius of 0.5, so the point is inside and is returned
    // as it is.
    ExpectNear(capsule->ClosestPoint({0, 0.3f, 9.2f}), {0, 0.3f, 9.2f});
}

TEST_F(PhysicsQueries, BoundsEncloseTheTurnedShape) {
    GameObject* object = Object("box", {1, 2, 3});
    object->transform()->SetRotation(Euler(0, 45, 0));
    platform::BoxCollider* box = Box(object, {2, 2, 2});
    const platform::Bounds bounds = box->bounds();
    ExpectNear(bounds.center, {1, 2, 3});
    // Extents are half sizes. Turned by 45 degrees, the 2 x 2 base reaches out by half its
    // diagonal, the square root of 2, along x and z; y keeps its 1.
    ExpectNear(bounds.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
}

TEST_F(PhysicsQueries, RayCastAllHitsThreeStackedCollidersNearestFirst) {
    // A crate on a plank on the ground, a ray straight down through all three.
    GameObject* ground = Object("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    GameObject* plank = Object("plank", {0, 0.25f, 0});
    Box(plank, {2, 0.5f, 2}, /*trigger=*/true);
    Body(plank, /*kinematic=*/true);
    // Has no body of its own, so its collider belongs to the plank's body, which the check on
    // hits[0].transform relies on. The position is a world one despite the parent: centre 1 plus
    // radius 0.5 gives the top.
    GameObject* crate = Object("crate", {0, 1, 0}, plank->transform());  // top at y 1.5
    Sphere(crate, 0.5f);
    // Stands off the ray and must not appear among the hits.
    GameObject* aside = Object("aside", {5, 1, 5});
    Sphere(aside, 0.5f);

    // From y 10 the tops at 1.5, 0.5 and 0 give distances of 8.5, 9.5 and 10.
    const auto hits = platform::Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject(), crate);
    EXPECT_NEAR(hits[0].distance, 8.5f, 1e-4f);
    ExpectNear(hits[0].point, {0, 1.5f, 0});
    ExpectNear(hits[0].normal, {0, 1, 0});
    EXPECT_EQ(hits[0].transform, plank->transform()) << "the transform of the body the crate rides on";
    EXPECT_EQ(hits[1].collider->gameObject(), plank);
    EXPECT_NEAR(hits[1].distance, 9.5f, 1e-4f);
    EXPECT_EQ(hits[2].collider->gameObject(), ground);
    EXPECT_NEAR(hits[2].distance, 10, 1e-4f);
    // The ground has no body, so the hit carries a null rigidbody and falls back to the collider's
    // own transform.
    EXPECT_EQ(hits[2].rigidbody, nullptr);
    EXPECT_EQ(hits[2].transform, ground->transform());

    // Of the three distances just 8.5 is within 9.
    EXPECT_EQ(platform::Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}), 9).size(), 1u) << "maxDistance";
    // The plank is the one trigger in the stack; the crate and the ground remain.
    EXPECT_EQ(platform::Physics::RaycastAll(Ray({0, 10, 0}, {0, -1, 0}), INFINITY, platform::Physics::kAllLayers,
                                            platform::QueryTriggerInteraction::Ignore)
                  .size(),
              2u)
        << "triggers left out on request";
    // The start lies in the middle of the plank, which spans y 0 to 0.5, so the ground below is
    // the single hit.
    EXPECT_EQ(platform::Physics::RaycastAll(Ray({0, 0.25f, 0}, {0, -1, 0})).size(), 1u)
        << "a ray starting inside a collider does not hit it";
}

TEST_F(PhysicsQueries, RayCastSkipsDisabledCollidersAndMaskedLayers) {
    GameObject* near = Object("near", {0, 0, 2});
    platform::SphereCollider* sphere = Sphere(near, 0.5f);
    GameObject* far = Object("far", {0, 0, 6});
    Sphere(far, 0.5f);
    far->SetLayer(2);  // "Ignore Raycast"
    const Ray ray({0, 0, 0}, {0, 0, 1});
    // Without a mask argument the query leaves out layer 2, so the far sphere counts only when
    // kAllLayers is passed, as in the next check.
    EXPECT_EQ(platform::Physics::RaycastAll(ray).size(), 1u);
    EXPECT_EQ(platform::Physics::RaycastAll(ray, INFINITY, platform::Physics::kAllLayers).size(), 2u);
    // No step runs between this and the query, so disabling a collider has to take effect for ray
    // casts at once. The far sphere is still masked out, which leaves nothing.
    sphere->SetEnabled(false);
    EXPECT_TRUE(platform::Physics::RaycastAll(ray).empty());
}

// The enter value is checked on a miss as well: 0 for a parallel ray, and a negative distance when
// the plane lies behind the start.
struct PlaneCase {
    const char* name;
    Ray ray;
    bool hits;
    float enter;
};

class PhysicsPlaneRay : public ::testing::TestWithParam<PlaneCase> {};

// The plane z = 40, facing the camera at the origin, as the diamonds' flight target uses it.
TEST_P(PhysicsPlaneRay, MeetsThePlaneOnlyInFront) {
    const Plane plane(Vector3(0, 0, -1), Vector3(0, 0, 40));
    // Starts at a value no case expects, so a Raycast that left it unwritten on a miss would fail
    // the check.
    float enter = 123;
    EXPECT_EQ(plane.Raycast(GetParam().ray, enter), GetParam().hits);
    EXPECT_NEAR(enter, GetParam().enter, 1e-3f);
}

// Slanted shows that distance is measured along a unit direction: (3, 0, 4) becomes (0.6, 0, 0.8),
// and 40 / 0.8 = 50, where the raw direction would give 10. StartsPastIt begins 10 beyond the
// plane and moves away, hence -10.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsPlaneRay,
                         ::testing::Values(PlaneCase{"Straight", Ray({0, 0, 0}, {0, 0, 1}), true, 40},
                                           PlaneCase{"Slanted", Ray({0, 0, 0}, {3, 0, 4}), true, 50},
                                           PlaneCase{"Parallel", Ray({0, 0, 0}, {1, 0, 0}), false, 0},
                                           PlaneCase{"Behind", Ray({0, 0, 0}, {0, 0, -1}), false, -40},
                                           PlaneCase{"StartsPastIt", Ray({0, 0, 50}, {0, 0, 1}), false, -10}),
                         test::CaseNames{});

}  // namespace

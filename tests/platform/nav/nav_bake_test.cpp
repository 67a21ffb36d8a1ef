// Baking the walkable surface: where the floor comes out, what obstacles carve, which
// colliders count, and the errors of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "nav_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/log_capture.h"

namespace {

using platform::BoxCollider;
using platform::GameObject;
using platform::NavBakeSettings;
using platform::NavGeometry;
using platform::Vector3;

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavBake : public test::NavTest {};

// Two triangles facing up, like the top of a collider that is not a box.
void AddTriangleFloor(NavGeometry& geometry, float top, float half) {
    const Vector3 a(-half, top, -half), b(-half, top, half), c(half, top, half), d(half, top, -half);
    geometry.AddTriangle(a, b, c);
    geometry.AddTriangle(a, c, d);
}

TEST_F(NavBake, FloorsComeOutAtTheirOwnHeight) {
    // Segment tops sit on whole metres; agents standing a voxel above them would float.
    struct Case {
        float top;
        float tolerance;
    };
    for (const bool asTriangles : {false, true}) {
        for (const Case c : {Case{0, 0.01f}, Case{-10, 0.01f}, Case{-30, 0.01f}, Case{2.5f, 0.01f}, Case{0.3f, 0.13f}}) {
            NavGeometry geometry;
            if (asTriangles) {
                AddTriangleFloor(geometry, c.top, 5);
            } else {
                test::AddSlab(geometry, Vector3(0, c.top, 0), 10, 10);
            }
            ASSERT_TRUE(surface->BuildNavMesh(geometry)) << "top " << c.top;
            EXPECT_NEAR(Nearest(Vector3(1, c.top + 1, 1)).y, c.top, c.tolerance)
                << "top " << c.top << (asTriangles ? " of triangles" : " of a box");
        }
    }
}

TEST_F(NavBake, LowStepsInsideAFloorComeOutAtTheirHeight) {
    // Steps lower than the climb join the floor around them into one stretch of surface whose
    // outline lies on the floor; their tops must not be flattened to it. Recast's height detail
    // comes out up to a voxel's height (0.125 m) above the step.
    for (const float step : {0.25f, 0.375f}) {
        NavGeometry geometry;
        test::AddSlab(geometry, Vector3(0), 30, 30);
        test::AddSlab(geometry, Vector3(0, step, 0), 8, 8, step);
        ASSERT_TRUE(surface->BuildNavMesh(geometry)) << "step " << step;
        EXPECT_NEAR(Nearest(Vector3(0.5f, step + 0.5f, 0.5f)).y, step + 0.0625f, 0.1f) << "step " << step;
        EXPECT_NEAR(Nearest(Vector3(10, 0.5f, 10)).y, 0, 0.01f) << "step " << step << ": the floor around it";
    }
}

TEST_F(NavBake, TiltedBoxIsWalkedOnUpToTheSlopeLimit) {
    for (const float pitch : {30.0f, -30.0f, 60.0f}) {
        NavGeometry geometry;
        test::AddSlab(geometry, Vector3(0, -10, 0), 40, 40);
        geometry.AddBox(Vector3(0), Vector3(5, 0.5f, 5), platform::Euler(pitch, 0, 0));
        ASSERT_TRUE(surface->BuildNavMesh(geometry)) << "pitch " << pitch;
        const float topAtCentre = 0.5f / std::cos(pitch * platform::kDeg2Rad);
        const float expected = std::fabs(pitch) <= surface->settings().maxSlope ? topAtCentre : -10.0f;
        EXPECT_NEAR(Nearest(Vector3(0, topAtCentre + 0.3f, 0)).y, expected, 0.2f) << "pitch " << pitch;
    }
}

TEST_F(NavBake, ObstaclesCarveTheGroundAndTheirTopsAreNeverWalkable) {
    // A box lower than the climb height is the case Recast would leave walkable on its own.
    for (const float height : {0.3f, 1.0f, 3.0f}) {
        NavGeometry geometry;
        test::AddSlab(geometry, Vector3(0, 0, 0), 20, 20);
        test::AddStandingObstacle(geometry, Vector3(0, 0, 0), Vector3(2, height, 2));
        ASSERT_TRUE(surface->BuildNavMesh(geometry)) << "height " << height;
        const float clearance = 1.0f + surface->settings().agentRadius * 0.9f;
        for (const Vector3& probe : {Vector3(0, height + 0.2f, 0), Vector3(0.5f, 0, 0.2f)}) {
            const Vector3 point = Nearest(probe);
            EXPECT_NEAR(point.y, 0, 0.01f) << "height " << height << ": found a top at y " << point.y;
            EXPECT_GE(Horizontal(point, Vector3(0)), clearance) << "height " << height << ": inside the carved area";
        }
    }
}

TEST_F(NavBake, RotatedObstacleCarvesAlongItsOwnAxes) {
    NavGeometry geometry;
    test::AddSlab(geometry, Vector3(0, 0, 0), 20, 20);
    // A wall 8 long and 0.2 thick, turned to run along the diagonal.
    geometry.AddObstacle(Vector3(0, 1, 0), Vector3(4, 1, 0.1f), platform::Euler(0, 45, 0));
    ASSERT_TRUE(surface->BuildNavMesh(geometry));
    const Vector3 onWall(2, 0, -2);  // on the wall's line, 2.8 from its centre
    EXPECT_GE(Horizontal(Nearest(onWall), onWall), 0.4f) << "the thin wall was not carved";
    const Vector3 besideWall(2, 0, 2);  // across it, far from the wall
    EXPECT_LT(Horizontal(Nearest(besideWall), besideWall), 0.01f) << "the wall carved more than its footprint";
}

TEST_F(NavBake, StaticCollidersAreWalkedOnTaggedOnesCarvedTriggersAndBodiesLeftOut) {
    auto box = [](const char* name, const Vector3& position, const Vector3& size) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition(position);
        object->AddComponent<BoxCollider>()->SetSize(size);
        return object;
    };
    GameObject* ground = box("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 40));
    box("Wall", Vector3(0, 1, 5), Vector3(2, 2, 2))->SetTag("Obstacle");
    box("Zone", Vector3(5, 2, -10), Vector3(4, 1, 4))->GetComponent<BoxCollider>()->SetTrigger(true);
    box("Crate", Vector3(-5, 2, -10), Vector3(4, 1, 4))->AddComponent<platform::Rigidbody>();
    GameObject* cart = GameObject::Create("Cart");
    cart->AddComponent<platform::Rigidbody>();
    box("Deck", Vector3(-5, 2, 10), Vector3(4, 1, 4))->transform()->SetParent(cart->transform());

    ASSERT_TRUE(surface->BuildNavMesh());
    for (const Vector3& overLeftOut : {Vector3(5, 3, -10), Vector3(-5, 3, -10), Vector3(-5, 3, 10)}) {
        EXPECT_NEAR(Nearest(overLeftOut).y, 0, 0.01f) << "walkable top at " << overLeftOut.x << ", " << overLeftOut.z;
    }
    EXPECT_GE(Horizontal(Nearest(Vector3(0, 2.5f, 5)), Vector3(0, 0, 5)), 1.4f) << "the tagged wall was walkable";

    surface->SetCollectRoot(ground);
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_LT(Horizontal(Nearest(Vector3(0, 0.5f, 5)), Vector3(0, 0, 5)), 0.01f)
        << "a wall outside the collect root was carved";
}

TEST_F(NavBake, BadInputIsReportedByNameAndLeavesNoSurface) {
    for (const test::BadBakeCase& c : test::BadBakeCases()) {
        const NavGeometry good = test::GoodBakeGeometry();
        surface->settings() = NavBakeSettings{};
        ASSERT_TRUE(surface->BuildNavMesh(good));

        NavGeometry geometry = good;
        c.spoil(geometry, surface->settings());
        test::LogCapture log;
        EXPECT_FALSE(surface->BuildNavMesh(geometry)) << c.what;
        EXPECT_TRUE(log.Contains("navigation surface on 'Level' was not baked")) << c.what << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
        EXPECT_FALSE(surface->hasData()) << c.what;
        EXPECT_FALSE(nav().hasSurface()) << c.what;
    }
}

}  // namespace

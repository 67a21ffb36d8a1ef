// The navigation backend on its own, below the components: grid stats, headroom, agents that
// are placed, brake, are removed and re-used, and a crowd that grows: the Detour backend, which
// the native builds and the page both run.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "nav_shapes.h"
#include "platform/core/log.h"
#include "platform/nav/nav_backend.h"
#include "support/frame_step.h"

namespace {

using platform::NavAgentParams;
using platform::NavAgentState;
using platform::NavBackend;
using platform::NavBakeSettings;
using platform::NavBakeStats;
using platform::NavGeometry;
using platform::Vector3;
using AgentId = NavBackend::AgentId;

using test::kOnSurface;
using test::kProbe;
using test::Show;

using test::kFrame;
float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Two triangles facing up, like the top of a collider that is not a box.
void AddTriangleFloor(NavGeometry& geometry, float top, float half) {
    const Vector3 a(-half, top, -half), b(-half, top, half), c(half, top, half), d(half, top, -half);
    geometry.AddTriangle(a, b, c);
    geometry.AddTriangle(a, c, d);
}

// A floor 20 wide (x from -10 to 10) and 40 long, its top at y = 0.
NavGeometry Floor(NavGeometry geometry = {}) {
    test::AddSlab(geometry, Vector3(0), 20, 40);
    return geometry;
}

class NavBackendTest : public ::testing::Test {
protected:
    bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings = {}) {
        error.clear();
        stats = {};
        return backend->Bake(geometry, settings, stats, error);
    }
    // The surface point nearest to `position`; NaN when there is none within kProbe.
    Vector3 Nearest(const Vector3& position) const {
        Vector3 point(NAN);
        if (!backend->NearestPoint(position, kProbe, point)) return Vector3(NAN);
        return point;
    }
    AgentId Add(const Vector3& position, const NavAgentParams& params = {}) {
        const Vector3 onSurface = Nearest(position);
        if (std::isnan(onSurface.x)) return NavBackend::kNoAgent;
        return backend->AddAgent(onSurface, kOnSurface, params);
    }
    void MoveTo(AgentId agent, const Vector3& target) { backend->MoveTo(agent, Nearest(target)); }
    Vector3 At(AgentId agent) const { return backend->agentState(agent).position; }
    NavAgentState State(AgentId agent) const { return backend->agentState(agent); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) backend->Update(kFrame);
    }
    void BakeFloor() { ASSERT_TRUE(Bake(Floor())) << error; }

    std::unique_ptr<NavBackend> backend = platform::CreateNavBackend();
    std::string error;
    NavBakeStats stats;
};

// ---- baking --------------------------------------------------------------------------------

TEST_F(NavBackendTest, StatsDescribeTheGrid) {
    NavGeometry geometry;
    test::AddSlab(geometry, Vector3(0), 10, 20);
    ASSERT_TRUE(Bake(geometry)) << error;
    // 0.25 m voxels across 10 m and 20 m.
    EXPECT_EQ(stats.gridWidth, 40);
    EXPECT_EQ(stats.gridDepth, 80);
    EXPECT_GE(stats.polygons, 1);
    EXPECT_LE(stats.polygons, 8);
}

TEST_F(NavBackendTest, ObstacleHangingLowLeavesNoHeadroom) {
    struct Case {
        float bottom;   // of a 1 m tall obstacle 4 x 4 over the middle of the floor
        bool walkable;  // the floor under its middle
    };
    for (const Case c : {Case{0.5f, false}, Case{1.0f, false}, Case{2.5f, true}}) {
        NavGeometry geometry;
        test::AddSlab(geometry, Vector3(0), 20, 20);
        geometry.AddObstacle(Vector3(0, c.bottom + 0.5f, 0), Vector3(2, 0.5f, 2));
        ASSERT_TRUE(Bake(geometry)) << "bottom " << c.bottom << ": " << error;
        const Vector3 found = Nearest(Vector3(0, 0.1f, 0));
        const float gap = Horizontal(found, Vector3(0));
        if (c.walkable) {
            EXPECT_LT(gap, 0.01f) << "bottom " << c.bottom;
        } else {
            // Nothing within the probe's reach is as good as floor far from the middle.
            EXPECT_TRUE(std::isnan(found.x) || gap > 2.0f) << "bottom " << c.bottom << ": floor " << gap << " away";
        }
    }
}

TEST_F(NavBackendTest, NothingBuriedInAThickBoxIsWalkable) {
    // A 6 m thick block over a floor of triangles at its middle height: the floor is inside
    // the block with far more than an agent's headroom under the block's top.
    NavGeometry geometry;
    test::AddSlab(geometry, Vector3(0), 10, 10, 6);
    AddTriangleFloor(geometry, -3, 3);
    ASSERT_TRUE(Bake(geometry)) << error;
    Vector3 found(NAN);
    EXPECT_FALSE(backend->NearestPoint(Vector3(0, -3, 0), Vector3(1, 1, 1), found))
        << "a walkable floor inside the block at " << Show(found);
    EXPECT_NEAR(Nearest(Vector3(0, 0.5f, 0)).y, 0, 0.01f) << "the block's top is not walkable";
}

TEST_F(NavBackendTest, FailedBakeLeavesNoSurfaceAndNoAgent) {
    for (const test::BadBakeCase& c : test::BadBakeCases()) {
        ASSERT_TRUE(Bake(test::GoodBakeGeometry())) << c.what << ": " << error;
        const AgentId agent = Add(Vector3(0));
        NavGeometry geometry = test::GoodBakeGeometry();
        NavBakeSettings settings;
        c.spoil(geometry, settings);
        EXPECT_FALSE(Bake(geometry, settings)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": said '" << error << "'";
        EXPECT_FALSE(backend->hasSurface()) << c.what;
        EXPECT_TRUE(std::isnan(Nearest(Vector3(0)).x)) << c.what << ": a surface point is still found";
        EXPECT_EQ(State(agent).position, Vector3(0)) << c.what << ": the old agent is still reported";
        EXPECT_FALSE(State(agent).moving) << c.what;
    }
}

// ---- agents --------------------------------------------------------------------------------

TEST_F(NavBackendTest, AgentIsPlacedOnTheSurfaceAndStaysWithoutATarget) {
    BakeFloor();
    const AgentId agent = Add(Vector3(3, 0.6f, 4));
    ASSERT_NE(agent, NavBackend::kNoAgent);
    const NavAgentState state = State(agent);
    EXPECT_NEAR(state.position.y, 0, 0.01f);
    EXPECT_LT(Horizontal(state.position, Vector3(3, 0, 4)), 1e-3f) << Show(state.position);
    EXPECT_FALSE(state.moving);
    EXPECT_EQ(state.remainingDistance, 0);
    Frames(60);
    EXPECT_EQ(At(agent), state.position) << "an agent without a target moved to " << Show(At(agent));
    EXPECT_EQ(Add(Vector3(0, -20, 0)), NavBackend::kNoAgent) << "added far from the surface";
    EXPECT_EQ(backend->AddAgent(Vector3(40, 0, 0), kOnSurface, {}), NavBackend::kNoAgent) << "added off the surface";
}

TEST_F(NavBackendTest, RemainingDistanceFollowsThePath) {
    BakeFloor();
    const AgentId agent = Add(Vector3(0, 0, -15));
    MoveTo(agent, Vector3(0, 0, 5));
    EXPECT_TRUE(std::isinf(State(agent).remainingDistance)) << "the path's length is known before any update";
    Frames(30);
    const NavAgentState state = State(agent);
    EXPECT_NEAR(state.remainingDistance, Horizontal(state.position, Vector3(0, 0, 5)), 0.05f) << "on an open floor";
    EXPECT_GT(state.velocity.z, 1.0f) << "not heading for the target: velocity " << Show(state.velocity);

    MoveTo(agent, Vector3(5, 0, 5));  // a new target: its path is not known until the next update
    EXPECT_TRUE(State(agent).moving);
    EXPECT_TRUE(std::isinf(State(agent).remainingDistance)) << "the old path's length is reported";
    Frames(1);
    EXPECT_NEAR(State(agent).remainingDistance, Horizontal(At(agent), Vector3(5, 0, 5)), 0.05f) << "to the new target";
}

TEST_F(NavBackendTest, StandBrakesAndStays) {
    BakeFloor();
    const AgentId agent = Add(Vector3(0, 0, -15));
    MoveTo(agent, Vector3(0, 0, 15));
    Frames(60);
    ASSERT_GT(glm::length(State(agent).velocity), 2.0f) << "did not get up to speed";
    backend->Stand(agent);
    const NavAgentState stood = State(agent);
    EXPECT_FALSE(stood.moving);
    EXPECT_EQ(stood.remainingDistance, 0);
    Frames(60);  // braking at 8 m/s^2 from 3.5 m/s takes under half a second
    const Vector3 braked = At(agent);
    EXPECT_LT(glm::length(State(agent).velocity), 0.01f) << "still sliding";
    Frames(60);
    EXPECT_LT(Horizontal(At(agent), braked), 1e-3f) << "moved on after braking to " << Show(At(agent));
    EXPECT_LT(Horizontal(braked, stood.position), 1.5f) << "braked over more than 1.5 m";
}

TEST_F(NavBackendTest, RemovedAgentIsGoneAndItsIdServesANewOne) {
    BakeFloor();
    const AgentId first = Add(Vector3(-3, 0, 0));
    const AgentId second = Add(Vector3(3, 0, 0));
    MoveTo(second, Vector3(3, 0, 10));
    backend->RemoveAgent(first);
    const NavAgentState gone = State(first);
    EXPECT_EQ(gone.position, Vector3(0)) << "a removed agent is still reported";
    EXPECT_FALSE(gone.moving);
    backend->MoveTo(first, Vector3(0));  // ignored, not a crash
    backend->RemoveAgent(first);
    const AgentId third = Add(Vector3(-6, 0, -6));
    EXPECT_EQ(third, first) << "the freed id was not used again";
    EXPECT_LT(Horizontal(At(third), Vector3(-6, 0, -6)), 1e-3f) << Show(At(third));
    EXPECT_FALSE(State(third).moving) << "the new agent took the old one's state";
    Frames(120);
    EXPECT_LT(Horizontal(At(third), Vector3(-6, 0, -6)), 1e-3f) << "the new agent moved";
    EXPECT_GT(At(second).z, 3.0f) << "the other agent stopped";
}

TEST_F(NavBackendTest, CrowdGrowsWithoutLosingAnyone) {
    // More agents than the first crowd holds, then one wider than its largest radius: each
    // makes the crowd anew, and everyone must carry on from where they were.
    BakeFloor();
    const auto start = [](size_t i) {
        return Vector3(-9 + static_cast<float>(i % 10) * 2.0f, 0, -18 + static_cast<float>(i / 10) * 2.0f);
    };
    std::vector<AgentId> agents;
    for (size_t i = 0; i < 70; ++i) agents.push_back(Add(start(i)));
    const AgentId walker = agents.front();
    MoveTo(walker, Vector3(-9, 0, 18));
    Frames(30);
    const Vector3 before = At(walker);
    NavAgentParams wide;
    wide.radius = 1.5f;
    EXPECT_NE(Add(Vector3(0, 0, 15), wide), NavBackend::kNoAgent) << "the wide agent was not added";
    for (size_t i = 1; i < agents.size(); ++i) {
        ASSERT_NE(agents[i], NavBackend::kNoAgent) << "agent " << i << " was not added";
        EXPECT_LT(Horizontal(At(agents[i]), start(i)), 0.05f) << "agent " << i << " moved to " << Show(At(agents[i]));
    }
    EXPECT_LT(Horizontal(At(walker), before), 1e-3f) << "the walker jumped when the crowd was made anew";
    bool arrived = false;
    for (int frame = 0; frame < 20 * 60 && !arrived; ++frame) {
        backend->Update(kFrame);
        arrived = Horizontal(At(walker), Vector3(-9, 0, 18)) < 0.3f;
    }
    EXPECT_TRUE(arrived) << "the walker did not carry on to its target: " << Show(At(walker));
}

TEST_F(NavBackendTest, BakingAgainDropsEveryAgent) {
    BakeFloor();
    const AgentId old = Add(Vector3(5, 0, 5));
    MoveTo(old, Vector3(-5, 0, -5));
    Frames(10);
    ASSERT_TRUE(Bake(Floor())) << error;
    EXPECT_FALSE(State(old).moving);
    EXPECT_EQ(State(old).position, Vector3(0)) << "an agent outlived its surface";
    const AgentId fresh = Add(Vector3(0));
    Frames(30);
    EXPECT_LT(Horizontal(At(fresh), Vector3(0)), 1e-3f) << "pushed aside by an agent of the old surface";
    backend->Clear();
    EXPECT_FALSE(backend->hasSurface());
    EXPECT_EQ(backend->AddAgent(Vector3(0), kProbe, {}), NavBackend::kNoAgent) << "Clear left a surface";
}

// The same question asked again after a bake gets the new surface's answer, not the old one's.
TEST_F(NavBackendTest, TheNearestPointComesFromTheSurfaceBakedLast) {
    const Vector3 asked(1.5f, 0.5f, 2.5f);
    BakeFloor();
    EXPECT_NEAR(Nearest(asked).y, 0, 0.3f);
    EXPECT_NEAR(Nearest(asked).y, 0, 0.3f) << "asked twice";
    NavGeometry raised;
    test::AddSlab(raised, Vector3(0, 1.5f, 0), 20, 40);
    ASSERT_TRUE(Bake(raised)) << error;
    EXPECT_NEAR(Nearest(asked).y, 1.5f, 0.3f) << "an answer of the old surface";
    backend->Clear();
    EXPECT_TRUE(std::isnan(Nearest(asked).x)) << "an answer with no surface at all";
}

}  // namespace

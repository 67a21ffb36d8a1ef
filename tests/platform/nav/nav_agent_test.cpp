// Agents on a baked surface, driven through the real frame loop at a fixed frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "nav_fixture.h"
#include "support/log_capture.h"

namespace {

using platform::GameObject;
using platform::NavGeometry;
using platform::NavMeshAgent;
using platform::Vector3;

// Detour's avoidance keeps an agent about its radius from the rim of the surface, so a
// target on the rim is reached to within a little more than that.
constexpr float kRimReach = 1.1f;

// Height is left out, so a destination in the air counts as reached when the agent stands below
// it.
float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The helpers judge agents by their objects' transforms, so the tests see what the rest of a game
// would see and not just the crowd's own idea of a position.
class NavAgent : public test::NavTest {
protected:
    // A floor 20 wide (x from -10 to 10) and 40 long, its top at y = 0.
    void BakeFloor(NavGeometry geometry = {}) {
        // The geometry is taken by value, so a test can put obstacles in first and the floor joins
        // them here. The ASSERT below leaves only this helper; the calling test runs on after a
        // failed bake.
        test::AddSlab(geometry, Vector3(0), 20, 40);
        ASSERT_TRUE(surface->BuildNavMesh(geometry));
    }
    bool Arrives(NavMeshAgent* agent, const Vector3& at, float within, float seconds) {
        return RunUntil([&] { return Horizontal(agent->transform()->position(), at) < within; }, seconds);
    }
    static Vector3 PositionOf(const NavMeshAgent* agent) { return agent->transform()->position(); }
};

TEST_F(NavAgent, IsPutOnTheSurfaceWhenEnabledOrWhenASurfaceIsBakedLater) {
    NavMeshAgent* early = AddAgent("Early", Vector3(3, 0.6f, 4));  // before any surface exists
    EXPECT_FALSE(early->isOnNavMesh());
    BakeFloor();
    NavMeshAgent* late = AddAgent("Late", Vector3(-2, 1.5f, -5));
    for (const NavMeshAgent* agent : {early, late}) {
        EXPECT_TRUE(agent->isOnNavMesh()) << agent->gameObject()->name();
        EXPECT_NEAR(PositionOf(agent).y, 0, 0.01f) << agent->gameObject()->name() << " is not on the floor";
    }
    // Only the height may change when the early agent is picked up by the bake: it drops from 0.6
    // to the floor and keeps its x and z.
    EXPECT_NEAR(Horizontal(PositionOf(early), Vector3(3, 0, 4)), 0, 1e-3f);

    const Vector3 before = PositionOf(late);
    Frames(60);
    // The comparison is exact, so even a tiny drift over the 60 frames fails.
    EXPECT_EQ(PositionOf(late), before) << "an agent without a destination moved";
}

TEST_F(NavAgent, GoesAroundAnObstacleToItsDestination) {
    NavGeometry geometry;
    test::AddStandingObstacle(geometry, Vector3(0), Vector3(12, 2, 1));  // a wall across the way
    BakeFloor(geometry);
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, 0, -10));
    ASSERT_TRUE(agent->SetDestination(Vector3(0, 0, 10)));

    // Both values are gathered on every step of the run, since the end position alone would not
    // tell whether the agent went round the wall or through it.
    float widest = 0;
    bool touchedWall = false;
    const bool arrived = RunUntil(
        [&] { return Horizontal(PositionOf(agent), Vector3(0, 0, 10)) < 0.2f; }, 20,
        [&] {
            const Vector3 p = PositionOf(agent);
            widest = std::max(widest, std::fabs(p.x));
            // The wall covers x from -6 to 6 and z from -0.5 to 0.5. The test is on the agent's
            // centre, and once set the flag stays set.
            touchedWall = touchedWall || (std::fabs(p.x) < 6 && std::fabs(p.z) < 0.5f);
        });
    EXPECT_TRUE(arrived) << "stopped at " << PositionOf(agent).x << ", " << PositionOf(agent).z;
    EXPECT_FALSE(touchedWall);
    // The wall ends at x = 6 on either side, so the way round must take the centre at least that
    // far out.
    EXPECT_GE(widest, 6.0f) << "never went round the end of the wall";
}

TEST_F(NavAgent, DisabledAgentStaysWhereItIsAndResumesFromThereWhenEnabled) {
    BakeFloor();
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, 0, -15));
    const Vector3 destination(0, 0, 15);
    agent->SetDestination(destination);
    Frames(60);
    // This position is the reference for all the checks below: held exactly while disabled, and
    // nearly so on enabling, when the agent is put on the surface again.
    const Vector3 halfway = PositionOf(agent);
    ASSERT_GT(halfway.z, -13.0f) << "did not set off";

    agent->SetEnabled(false);
    Frames(60);
    EXPECT_EQ(PositionOf(agent), halfway) << "a disabled agent moved";

    agent->SetEnabled(true);
    EXPECT_LT(Horizontal(PositionOf(agent), halfway), 1e-3f) << "re-enabling moved the agent";
    engine.RunFrame(test::kFrame);
    EXPECT_LT(Horizontal(PositionOf(agent), halfway), 0.2f) << "jumped instead of walking on";
    // SetDestination is not called again, so arriving shows that the destination survived being
    // disabled.
    EXPECT_TRUE(Arrives(agent, destination, 0.2f, 15)) << "did not carry on to its destination";
}

TEST_F(NavAgent, NeverWalksOffItsIslandTowardsADestinationOnAnother) {
    // Two segments like the course's: the lower one 10 down and beyond a gap.
    NavGeometry geometry;
    // The upper slab spans z 0 to 30 at height 0 and the lower one z 50 to 80 at height -10, which
    // leaves a gap of 20.
    test::AddSlab(geometry, Vector3(0, 0, 15), 24, 30);
    test::AddSlab(geometry, Vector3(0, -10, 65), 24, 30);
    ASSERT_TRUE(surface->BuildNavMesh(geometry));
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, -10, 70));
    // An unreachable destination is still accepted; the agent is expected to walk as near to it as
    // its own island allows.
    ASSERT_TRUE(agent->SetDestination(Vector3(0, 0, 20)));

    // lowest() is the most negative float. min() would be a tiny positive number, and heights near
    // -10 would never replace it.
    float highest = std::numeric_limits<float>::lowest();
    RunUntil([&] { return !agent->hasPath(); }, 15, [&] { highest = std::max(highest, PositionOf(agent).y); });
    EXPECT_LT(highest, -9.9f) << "left the lower segment";
    EXPECT_FALSE(agent->hasPath()) << "still walking after 15 s";
    // The asked point is 10 from the lower slab's end at z = 50 but about 14 from the upper one's,
    // being 10 away both across and up, so the answer lies on the lower segment.
    const Vector3 rim = Nearest(Vector3(0, -10, 40));  // the lower segment's end nearest the upper one
    EXPECT_LT(Horizontal(PositionOf(agent), rim), kRimReach * agent->radius())
        << "stopped short of the nearest reachable point";
}

TEST_F(NavAgent, DestinationOffTheSurfaceTakesItToTheNearestPointOnIt) {
    NavGeometry geometry;
    test::AddStandingObstacle(geometry, Vector3(0, 0, 5), Vector3(2, 2, 2));
    BakeFloor(geometry);
    // Where the surface ends depends on the voxels; `expected` is the geometric answer, and the
    // agent must end on the surface point nearest to the destination, which lies close to it.
    struct Case {
        const char* what;
        Vector3 destination;
        Vector3 expected;
    };
    // The bake keeps the surface an agent's radius away from edges and obstacles. The floor's half
    // width is 10 and the obstacle's is 1, so the radius is taken off the first and added to the
    // second.
    const float edge = 10 - surface->settings().agentRadius;
    const float obstacleRim = 1 + surface->settings().agentRadius;
    const Case cases[] = {
        {"in the air", Vector3(3, 1.5f, -5), Vector3(3, 0, -5)},
        {"beyond the edge", Vector3(25, 0, -5), Vector3(edge, 0, -5)},
        {"on an obstacle's top", Vector3(0.8f, 2, 5), Vector3(obstacleRim, 0, 5)},
    };
    // Each case gets an agent of its own from the same start, so no case depends on where the one
    // before ended.
    for (const Case& c : cases) {
        NavMeshAgent* agent = AddAgent(c.what, Vector3(0, 0, -15));
        ASSERT_TRUE(agent->SetDestination(c.destination)) << c.what;
        RunUntil([&] { return !agent->hasPath(); }, 15);
        const Vector3 nearest = Nearest(c.destination);
        // Two separate checks: first that the surface ends about where geometry says, with 0.6 of
        // slack for voxels, then that the agent reached that end. A failure thus tells a wrong
        // bake from a wrong walk.
        EXPECT_LT(Horizontal(nearest, c.expected), 0.6f) << c.what << ": the surface ends at " << nearest.x;
        EXPECT_LT(Horizontal(PositionOf(agent), nearest), kRimReach * agent->radius())
            << c.what << ": stopped at " << PositionOf(agent).x << ", " << PositionOf(agent).z;
        EXPECT_NEAR(PositionOf(agent).y, 0, 0.01f) << c.what;
        GameObject* object = agent->gameObject();
        platform::Destroy(object);
        // The frame after Destroy lets the removal run its course before the next agent is added
        // at the same start.
        engine.RunFrame(test::kFrame);
    }
}

TEST_F(NavAgent, StopsAtItsStoppingDistance) {
    BakeFloor();
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, 0, -15));
    agent->SetStoppingDistance(2);
    const Vector3 destination(0, 0, 5);
    agent->SetDestination(destination);
    ASSERT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 15));
    Frames(60);  // braking done before the stop: no sliding on afterwards
    // The destination is 20 away and the stopping distance 2, so the agent should come to rest
    // near z = 3. The bounds allow 0.3 of overshoot but only 0.05 of stopping short.
    const float left = Horizontal(PositionOf(agent), destination);
    EXPECT_GT(left, 1.7f) << "ran into the stopping distance";
    EXPECT_LT(left, 2.05f) << "stopped too early";
}

TEST_F(NavAgent, TurnsToFaceWhereItGoesNoFasterThanItsAngularSpeed) {
    BakeFloor();
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, 0, 10));  // faces +z
    // The half turn needs 2 s at 90 degrees a second, so the 3 s run below leaves time to finish
    // it.
    agent->SetAngularSpeed(90);
    agent->SetDestination(Vector3(0, 0, -10));  // behind it
    float largestStep = 0;
    Vector3 forward = agent->transform()->forward();
    // The condition is never true, so the run lasts the full 3 s and its result is of no interest.
    RunUntil([] { return false; }, 3, [&] {
        const Vector3 now = agent->transform()->forward();
        // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN.
        // std::max below would then keep the old value and the step would go unmeasured, hence the
        // clamp.
        const float step = std::acos(std::clamp(glm::dot(now, forward), -1.0f, 1.0f)) * platform::kRad2Deg;
        largestStep = std::max(largestStep, step);
        forward = now;
    });
    EXPECT_LE(largestStep, 90 * test::kFrame + 0.01f);
    // A dot product of 0.99 allows about 8 degrees off the way it walks.
    EXPECT_GT(glm::dot(agent->transform()->forward(), Vector3(0, 0, -1)), 0.99f) << "does not face its way";
    // A half turn can be made about any axis square to the facing direction; staying upright shows
    // that it went about the vertical one.
    EXPECT_NEAR(agent->transform()->up().y, 1, 1e-4f) << "tipped over while turning";
}

TEST_F(NavAgent, AgentsOfDifferentObjectsAvoidEachOther) {
    BakeFloor();
    NavMeshAgent* north = AddAgent("North", Vector3(0, 0, 8));
    // The small sideways offset keeps the two from meeting exactly head on, where neither side
    // would be the better one to pass.
    NavMeshAgent* south = AddAgent("South", Vector3(0.05f, 0, -8));
    north->SetDestination(Vector3(0, 0, -8));
    south->SetDestination(Vector3(0, 0, 8));
    // Starts at the largest float so that the first measured distance replaces it.
    float closest = std::numeric_limits<float>::max();
    RunUntil([&] { return !north->hasPath() && !south->hasPath(); }, 20,
             [&] { closest = std::min(closest, Horizontal(PositionOf(north), PositionOf(south))); });
    // They steer aside before they meet; merely pushing overlaps apart would let them touch.
    EXPECT_GT(closest, 1.1f * (north->radius() + south->radius())) << "did not steer around each other";
    // Avoiding each other must not cost them their goals: each still ends where the other began.
    EXPECT_LT(Horizontal(PositionOf(north), Vector3(0, 0, -8)), 0.3f);
    EXPECT_LT(Horizontal(PositionOf(south), Vector3(0, 0, 8)), 0.3f);
}

TEST_F(NavAgent, ChasesADestinationThatMovesEveryFrame) {
    BakeFloor();
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(-4, 0, -15));
    Vector3 target(4, 1.2f, -15);  // like a hang point on a runner's back
    const bool caught = RunUntil([&] { return Horizontal(PositionOf(agent), target) < 0.6f; }, 10, [&] {
        // The target moves 2 units a second, so in the 10 s allowed it gets from z -15 to 5 and
        // stays over the floor. The condition holds it by reference and sees every move.
        target.z += 2.0f * test::kFrame;
        // Setting a destination each frame must not keep the agent from making headway, as it
        // could if every call began the path from nothing.
        agent->SetDestination(target);
    });
    EXPECT_TRUE(caught) << "fell behind: " << Horizontal(PositionOf(agent), target) << " m";
}

TEST_F(NavAgent, BakingAgainKeepsEveryAgentOnItsOwnWay) {
    BakeFloor();
    NavMeshAgent* east = AddAgent("East", Vector3(-6, 0, -10));
    NavMeshAgent* west = AddAgent("West", Vector3(6, 0, 10));
    east->SetDestination(Vector3(6, 0, -10));
    west->SetDestination(Vector3(-6, 0, 10));
    // Both must be under way before the second bake; agents still at their start would not show
    // whether progress is kept.
    Frames(30);
    const Vector3 eastBefore = PositionOf(east), westBefore = PositionOf(west);

    BakeFloor();  // every agent's place in the crowd is made anew
    // No frame runs between the bake and these checks, so any difference comes from the bake
    // itself and not from walking.
    EXPECT_LT(Horizontal(PositionOf(east), eastBefore), 1e-3f);
    EXPECT_LT(Horizontal(PositionOf(west), westBefore), 1e-3f);
    // Neither agent is given its destination again. The result is not needed, as the end positions
    // are checked next.
    RunUntil([&] { return !east->hasPath() && !west->hasPath(); }, 10);
    EXPECT_LT(Horizontal(PositionOf(east), Vector3(6, 0, -10)), 0.2f);
    EXPECT_LT(Horizontal(PositionOf(west), Vector3(-6, 0, 10)), 0.2f);
}

TEST_F(NavAgent, SceneReloadLeavesNoGhostsInTheCrowd) {
    BakeFloor();
    AddAgent("Old", Vector3(0, 0, 0));
    engine.LoadScene(0);
    engine.RunFrame(test::kFrame);
    EXPECT_FALSE(nav().hasSurface()) << "the surface outlived its scene";

    // The fixture's pointer still refers to the old scene's component, so it must be replaced
    // before BakeFloor uses it.
    surface = GameObject::Create("Level")->AddComponent<platform::NavMeshSurface>();
    BakeFloor();
    // It stands exactly where the old agent stood, so one left behind in the crowd would overlap
    // it and push it away within the 30 frames.
    NavMeshAgent* fresh = AddAgent("New", Vector3(0, 0, 0));
    Frames(30);
    EXPECT_LT(Horizontal(PositionOf(fresh), Vector3(0)), 1e-3f) << "pushed aside by an agent of the old scene";
}

TEST_F(NavAgent, SetDestinationOffTheSurfaceWarnsOnceAndIsKeptForLater) {
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0, 0, -10));
    // Capture begins after the agent is added, so the count below covers the two SetDestination
    // calls alone.
    test::LogCapture log;
    EXPECT_FALSE(agent->SetDestination(Vector3(0, 0, 10)));
    EXPECT_FALSE(agent->SetDestination(Vector3(0, 0, 10)));
    EXPECT_EQ(log.lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("NavMeshAgent on 'Enemy' is not on a navigation surface")) << log.Text();

    BakeFloor();
    // The destination comes from the calls that returned false; baking a surface is enough to set
    // the agent off.
    EXPECT_TRUE(Arrives(agent, Vector3(0, 0, 10), 0.2f, 15)) << "forgot the destination it was given";
}

TEST_F(NavAgent, BadSettingsAreReportedByNameAndReplaced) {
    // Pointers to the setter and getter let one loop drive every property. The message may be just
    // a part of the logged line.
    struct Case {
        void (NavMeshAgent::*set)(float);
        float (NavMeshAgent::*get)() const;
        float bad;
        const char* message;
        float replacement;
    };
    // NaN is among the bad values because every ordered comparison with it is false, so a plain
    // test for below zero would let it through. The radius falls back to 0.01 and not 0, as it
    // must stay above 0.
    const Case cases[] = {
        {&NavMeshAgent::SetSpeed, &NavMeshAgent::speed, -1, "speed -1 must be 0 or more; using 0", 0},
        {&NavMeshAgent::SetAcceleration, &NavMeshAgent::acceleration, NAN, "acceleration nan must be 0 or more", 0},
        {&NavMeshAgent::SetRadius, &NavMeshAgent::radius, 0, "radius 0 must be above 0", 0.01f},
        {&NavMeshAgent::SetStoppingDistance, &NavMeshAgent::stoppingDistance, -2, "stoppingDistance -2", 0},
    };
    BakeFloor();
    NavMeshAgent* agent = AddAgent("Enemy", Vector3(0));
    for (const Case& c : cases) {
        // A new capture for each case keeps a message logged for an earlier one from satisfying
        // this one.
        test::LogCapture log;
        (agent->*c.set)(c.bad);
        EXPECT_TRUE(log.Contains("NavMeshAgent on 'Enemy': ")) << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ((agent->*c.get)(), c.replacement) << c.message;
    }
}

}  // namespace

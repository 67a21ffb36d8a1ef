// The browser build's navigation backend (nav_backend_web.cpp + web/nav/bridge.js) checked
// against the behaviour the native backend's tests ask for (tests/platform/nav/): where a
// bake puts the floor, what obstacles carve, the errors of bad input, and agents that are
// placed, walk round walls, stand, are removed, never leave their island and avoid each other.
// Built with em++ and run in node by ./run; exit status 1 when a check failed. The same
// table builds natively against detour_backend.cpp, which passes it too.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/nav/nav_backend.h"
#include "platform/nav/nav_shapes.h"

namespace {

using platform::NavAgentParams;
using platform::NavAgentState;
using platform::NavBackend;
using platform::NavBakeSettings;
using platform::NavBakeStats;
using platform::NavGeometry;
using platform::Vector3;
using AgentId = NavBackend::AgentId;

// Checks a navigation backend by behaviour: each test names its group, bakes a small geometry
// through its own Nav, queries the surface or runs agents for simulated time, and reports through
// Expect. Nav ties the steps together: Bake must succeed before agents can be added, and positions
// change only when frames are run. Since every test makes its own backend, they share just the
// failure count, the group name and, in the browser build, the global bridge. main runs the table
// and turns the count into the exit status.
constexpr float kFrame = 1.0f / 60.0f;
// Detour's avoidance keeps an agent about its radius from the rim of the surface, so a
// target on the rim is reached to within a little more than that.
constexpr float kRimReach = 1.1f;
const Vector3 kProbe(2, 4, 2);       // how far a query looks for the surface
const Vector3 kOnSurface(0.01f);     // an agent is placed at a surface point found already

int failures = 0;
// Set first thing in every test; Expect puts it before each failure, so a test that forgot it
// would report under the previous one's name.
std::string group;

// Counts and prints but does not end the test. Where later steps need a surface, the tests return
// or continue by themselves after a failed bake.
void Expect(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::printf("FAIL %s: %s\n", group.c_str(), what.c_str());
}

std::string Show(const Vector3& v) { return platform::Concat("(", v.x, ", ", v.y, ", ", v.z, ")"); }
// Leaves the height out, so an agent on the floor can arrive at a target that hangs above it.
float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

using test::AddSlab;
using test::AddStandingObstacle;

// Two triangles facing up, like the top of a collider that is not a box.
void AddTriangleFloor(NavGeometry& geometry, float top, float half, float centreZ = 0) {
    const Vector3 a(-half, top, centreZ - half), b(-half, top, centreZ + half), c(half, top, centreZ + half),
        d(half, top, centreZ - half);
    // In this order (b - a) x (c - a) points along +y. Listing the corners the other way round
    // would make the floor face down.
    geometry.AddTriangle(a, b, c);
    geometry.AddTriangle(a, c, d);
}

// One backend with the outcome of its last bake. Queries and targets go through Nearest, so tests
// can name rough positions and need not know where the surface lies exactly.
class Nav {
public:
    Nav() : backend_(platform::CreateNavBackend()) {}

    bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings = {}) {
        // Emptied first, so that what is read after a bake comes from that bake and not from an
        // earlier one.
        error.clear();
        stats = {};
        return backend_->Bake(geometry, settings, stats, error);
    }
    // The surface point nearest to `position`; NaN when there is none within kProbe.
    Vector3 Nearest(const Vector3& position) const {
        Vector3 point(NAN);
        // Returns NaN outright instead of whatever the failed query left in point. Comparisons
        // with NaN are false, so a check such as "within 0.01" fails when there is no surface.
        if (!backend_->NearestPoint(position, kProbe, point)) return Vector3(NAN);
        return point;
    }
    AgentId Add(const Vector3& position, const NavAgentParams& params = {}) {
        const Vector3 onSurface = Nearest(position);
        // Nearest sets all three components to NaN together, so looking at one is enough. The wide
        // search is done by now, and the backend only gets the narrow kOnSurface.
        if (std::isnan(onSurface.x)) return NavBackend::kNoAgent;
        return backend_->AddAgent(onSurface, kOnSurface, params);
    }
    void MoveTo(AgentId agent, const Vector3& target) { backend_->MoveTo(agent, Nearest(target)); }
    Vector3 At(AgentId agent) const { return backend_->agentState(agent).position; }
    NavAgentState State(AgentId agent) const { return backend_->agentState(agent); }
    // Fixed steps of simulated time, independent of the clock: 60 frames are one second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) backend_->Update(kFrame);
    }
    // Runs frames until `done` holds or `seconds` have run; true if it held.
    bool RunUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& eachFrame = nullptr) {
        for (float t = 0; t < seconds; t += kFrame) {
            // The order matters: the frame is run, then eachFrame sees it, then done is asked. So
            // eachFrame also sees the last frame, and done is never asked before the first update.
            backend_->Update(kFrame);
            if (eachFrame) eachFrame();
            if (done()) return true;
        }
        return false;
    }
    // For calls that must reach the backend without the snapping and NaN handling above.
    NavBackend& backend() { return *backend_; }

    std::string error;
    NavBakeStats stats;

private:
    std::unique_ptr<NavBackend> backend_;
};

// A floor 20 wide (x from -10 to 10) and 40 long, its top at y = 0.
NavGeometry Floor(NavGeometry geometry = {}) {
    // The geometry is taken by value, so a test can pass one that already holds obstacles and its
    // own copy stays as it was.
    AddSlab(geometry, Vector3(0), 20, 40);
    return geometry;
}

// ---- baking --------------------------------------------------------------------------------

void FloorsComeOutAtTheirOwnHeight() {
    group = "floors come out at their own height";
    struct Case {
        float top;
        float tolerance;
    };
    // Boxes and loose triangles both have to give the same heights.
    for (const bool asTriangles : {false, true}) {
        // The first four heights must come out within a centimetre; 0.3 may come out anywhere from
        // 0.17 to 0.43.
        for (const Case c : {Case{0, 0.01f}, Case{-10, 0.01f}, Case{-30, 0.01f}, Case{2.5f, 0.01f}, Case{0.3f, 0.13f}}) {
            NavGeometry geometry;
            if (asTriangles) {
                AddTriangleFloor(geometry, c.top, 5);
            } else {
                AddSlab(geometry, Vector3(0, c.top, 0), 10, 10);
            }
            Nav nav;
            const std::string what = platform::Concat("top ", c.top, asTriangles ? " of triangles" : " of a box");
            if (!nav.Bake(geometry)) {
                Expect(false, what + " did not bake: " + nav.error);
                continue;
            }
            // Asked from 1 above the top and away from the centre. If nothing is found, y is NaN
            // and the check below fails as well.
            const float y = nav.Nearest(Vector3(1, c.top + 1, 1)).y;
            Expect(std::fabs(y - c.top) <= c.tolerance, platform::Concat(what, " came out at ", y));
        }
    }
}

void StatsDescribeTheGrid() {
    group = "bake stats";
    Nav nav;
    NavGeometry geometry;
    AddSlab(geometry, Vector3(0), 10, 20);
    if (!nav.Bake(geometry)) return Expect(false, "did not bake: " + nav.error);
    // 0.25 m voxels across 10 m and 20 m.
    Expect(nav.stats.gridWidth == 40, platform::Concat("grid width ", nav.stats.gridWidth));
    Expect(nav.stats.gridDepth == 80, platform::Concat("grid depth ", nav.stats.gridDepth));
    // A range, as the number of polygons a flat floor is cut into is the backend's own affair.
    Expect(nav.stats.polygons >= 1 && nav.stats.polygons <= 8, platform::Concat(nav.stats.polygons, " polygons"));
}

void TiltedBoxIsWalkedOnUpToTheSlopeLimit() {
    group = "tilted box";
    for (const float pitch : {30.0f, -30.0f, 60.0f}) {
        NavGeometry geometry;
        // A second floor 10 below, so that a query has something to find when the tilted top is
        // too steep to walk on.
        AddSlab(geometry, Vector3(0, -10, 0), 40, 40);
        geometry.AddBox(Vector3(0), Vector3(5, 0.5f, 5), platform::Euler(pitch, 0, 0));
        Nav nav;
        if (!nav.Bake(geometry)) {
            Expect(false, platform::Concat("pitch ", pitch, " did not bake: ", nav.error));
            continue;
        }
        // Height of the tilted top straight above the box's centre: half the thickness over the
        // cosine, 0.5 / cos 30 = 0.58 and 0.5 / cos 60 = 1.
        const float topAtCentre = 0.5f / std::cos(pitch * platform::kDeg2Rad);
        // The sign of the pitch must not matter. A tilt within the limit is found on the box; a
        // steeper one must send the query down to the slab at -10.
        const float expected = std::fabs(pitch) <= NavBakeSettings{}.maxSlope ? topAtCentre : -10.0f;
        const Vector3 probe(0, topAtCentre + 0.3f, 0);
        Vector3 found(NAN);
        // Needs the reach of 12: for the pitch of 60 the probe is at 1.3, which is 11.3 above the
        // slab and far beyond the 4 of kProbe.
        nav.backend().NearestPoint(probe, Vector3(2, 12, 2), found);
        Expect(std::fabs(found.y - expected) <= 0.2f,
               platform::Concat("pitch ", pitch, ": found ", Show(found), ", expected y ", expected));
    }
}

void ObstaclesCarveTheGroundAndTheirTopsAreNeverWalkable() {
    group = "obstacles carve";
    // A box lower than the climb height is the case Recast would leave walkable on its own.
    for (const float height : {0.3f, 1.0f, 3.0f}) {
        NavGeometry geometry;
        AddSlab(geometry, Vector3(0), 20, 20);
        AddStandingObstacle(geometry, Vector3(0), Vector3(2, height, 2));
        Nav nav;
        if (!nav.Bake(geometry)) {
            Expect(false, platform::Concat("height ", height, " did not bake: ", nav.error));
            continue;
        }
        // Half of the obstacle's 2 m plus nine tenths of the agent's radius. The missing tenth is
        // slack for the bake's rounding to voxels.
        const float clearance = 1.0f + NavBakeSettings{}.agentRadius * 0.9f;
        // One probe just above the obstacle's top and one inside it at floor level; both must be
        // sent out to the ground beside it.
        for (const Vector3& probe : {Vector3(0, height + 0.2f, 0), Vector3(0.5f, 0, 0.2f)}) {
            const Vector3 point = nav.Nearest(probe);
            Expect(std::fabs(point.y) <= 0.01f, platform::Concat("height ", height, ": found a top at ", Show(point)));
            Expect(Horizontal(point, Vector3(0)) >= clearance,
                   platform::Concat("height ", height, ": ", Show(point), " is inside the carved area"));
        }
    }
}

void RotatedObstacleCarvesAlongItsOwnAxes() {
    group = "rotated obstacle";
    NavGeometry geometry;
    AddSlab(geometry, Vector3(0), 20, 20);
    // A wall 8 long and 0.2 thick, turned to run along the diagonal.
    geometry.AddObstacle(Vector3(0, 1, 0), Vector3(4, 1, 0.1f), platform::Euler(0, 45, 0));
    Nav nav;
    if (!nav.Bake(geometry)) return Expect(false, "did not bake: " + nav.error);
    const Vector3 onWall(2, 0, -2);  // on the wall's line, 2.8 from its centre
    // On the wall's line the nearest surface must be well to the side. With a thickness of only
    // 0.2 the wall could slip between voxels and leave the floor whole.
    Expect(Horizontal(nav.Nearest(onWall), onWall) >= 0.4f, "the thin wall was not carved");
    // Lies 2.8 from the wall but inside its upright bounding box, which reaches about 2.9 along x
    // and z. Carving that box instead of the turned shape would move this point.
    const Vector3 besideWall(2, 0, 2);  // across it, far from the wall
    Expect(Horizontal(nav.Nearest(besideWall), besideWall) < 0.01f, "the wall carved more than its footprint");
}

void ObstacleHangingLowLeavesNoHeadroom() {
    group = "hanging obstacle";
    struct Case {
        float bottom;    // of a 1 m tall obstacle 4 x 4 over the middle of the floor
        bool walkable;   // the floor under its middle
    };
    for (const Case c : {Case{0.5f, false}, Case{1.0f, false}, Case{2.5f, true}}) {
        NavGeometry geometry;
        AddSlab(geometry, Vector3(0), 20, 20);
        // The centre is half the height above the bottom, since the sizes are half sizes: a bottom
        // of 2.5 puts the obstacle between 2.5 and 3.5.
        geometry.AddObstacle(Vector3(0, c.bottom + 0.5f, 0), Vector3(2, 0.5f, 2));
        Nav nav;
        if (!nav.Bake(geometry)) {
            Expect(false, platform::Concat("bottom ", c.bottom, " did not bake: ", nav.error));
            continue;
        }
        const float gap = Horizontal(nav.Nearest(Vector3(0, 0.1f, 0)), Vector3(0));
        // The obstacle reaches 2 from its middle, so a blocked floor must not begin again before
        // that. Where there is headroom, the point itself is on the surface.
        Expect(c.walkable ? gap < 0.01f : gap > 2.0f,
               platform::Concat("bottom ", c.bottom, ": nearest floor ", gap, " m from under its middle"));
    }
}

void NothingBuriedInAThickBoxIsWalkable() {
    group = "thick box";
    // A 6 m thick block over a floor of triangles at its middle height: the floor is inside
    // the block with far more than an agent's headroom under the block's top.
    NavGeometry geometry;
    // The last argument is the thickness: with its top at 0 the block reaches down to -6, and -3
    // is its middle.
    AddSlab(geometry, Vector3(0), 10, 10, 6);
    AddTriangleFloor(geometry, -3, 3);
    Nav nav;
    if (!nav.Bake(geometry)) return Expect(false, "did not bake: " + nav.error);
    Vector3 found(NAN);
    // A reach of 1 keeps the query near the buried floor. With kProbe's 4 it would find the
    // block's top, 3 above, and prove nothing.
    const bool any = nav.backend().NearestPoint(Vector3(0, -3, 0), Vector3(1, 1, 1), found);
    Expect(!any, "found a walkable floor inside the block at " + Show(found));
    Expect(std::fabs(nav.Nearest(Vector3(0, 0.5f, 0)).y) < 0.01f, "the block's top is not walkable");
}

void BadInputIsReportedByNameAndLeavesNoSurface() {
    group = "bad input";
    // Each case spoils a good geometry or its settings in one way and names the message that the
    // error has to contain.
    for (const test::BadBakeCase& c : test::BadBakeCases()) {
        const NavGeometry good = test::GoodBakeGeometry();
        Nav nav;
        // The good bake comes first, so that the bad one has a surface and an agent to clear away,
        // not merely nothing to build.
        if (!nav.Bake(good)) {
            Expect(false, std::string(c.what) + ": the good geometry did not bake: " + nav.error);
            continue;
        }
        const AgentId agent = nav.Add(Vector3(0));
        // Spoils a copy, so the geometry that baked stays as it was.
        NavGeometry geometry = good;
        NavBakeSettings settings;
        c.spoil(geometry, settings);
        Expect(!nav.Bake(geometry, settings), std::string(c.what) + ": baked");
        Expect(nav.error.find(c.message) != std::string::npos, std::string(c.what) + ": said '" + nav.error + "'");
        Expect(!nav.backend().hasSurface(), std::string(c.what) + ": left a surface");
        Expect(std::isnan(nav.Nearest(Vector3(0)).x), std::string(c.what) + ": a surface point is still found");
        Expect(nav.State(agent).position == Vector3(0) && !nav.State(agent).moving,
               std::string(c.what) + ": the old agent is still reported");
    }
}

#ifdef __EMSCRIPTEN__
// Takes the bridge off the global object for one bake and puts it back, as the tests that follow
// in this process need it. The Nav has a block of its own, so it is made and destroyed while the
// bridge is away.
void PageWithoutTheBridgeGetsAClearError() {
    group = "no bridge";
    // A page that starts the game before importing nav/bridge.js.
    EM_ASM({
        globalThis.stairrunNavAside = globalThis.stairrunNav;
        delete globalThis.stairrunNav;
    });
    {
        Nav nav;
        Expect(!nav.Bake(Floor()), "baked without the bridge");
        Expect(nav.error.find("the navigation bridge is missing") != std::string::npos, "said '" + nav.error + "'");
        Expect(!nav.backend().hasSurface() && std::isnan(nav.Nearest(Vector3(0)).x), "left a surface");
    }
    EM_ASM({
        globalThis.stairrunNav = globalThis.stairrunNavAside;
        delete globalThis.stairrunNavAside;
    });
}
#endif

// ---- agents --------------------------------------------------------------------------------

void AgentIsPlacedOnTheSurfaceAndStaysWithoutATarget() {
    group = "placing";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    // Given 0.6 above the floor on purpose; Add must bring it down without shifting it sideways.
    const AgentId agent = nav.Add(Vector3(3, 0.6f, 4));
    Expect(agent != NavBackend::kNoAgent, "no agent");
    const NavAgentState state = nav.State(agent);
    Expect(std::fabs(state.position.y) < 0.01f, "not on the floor: " + Show(state.position));
    Expect(Horizontal(state.position, Vector3(3, 0, 4)) < 1e-3f, "placed elsewhere: " + Show(state.position));
    Expect(!state.moving && state.remainingDistance == 0, "a new agent is moving");
    nav.Frames(60);
    // Compared exactly: without a target not even a small drift is allowed in the 60 frames.
    Expect(nav.At(agent) == state.position, "an agent without a target moved to " + Show(nav.At(agent)));
    // 20 below is out of kProbe's reach, so Nearest gives NaN and Add refuses by itself, without
    // asking the backend.
    Expect(nav.Add(Vector3(0, -20, 0)) == NavBackend::kNoAgent, "an agent was added far from the surface");
    // Goes past Nav::Add, so that the backend's own refusal is tested too.
    Expect(nav.backend().AddAgent(Vector3(40, 0, 0), kOnSurface, {}) == NavBackend::kNoAgent,
           "an agent was added off the surface");
}

void GoesAroundAWallToItsTarget() {
    group = "around a wall";
    NavGeometry geometry;
    AddStandingObstacle(geometry, Vector3(0), Vector3(12, 2, 1));  // a wall across the way
    Nav nav;
    if (!nav.Bake(Floor(geometry))) return Expect(false, "did not bake: " + nav.error);
    const AgentId agent = nav.Add(Vector3(0, 0, -10));
    const Vector3 target(0, 0, 10);
    nav.MoveTo(agent, target);
    Expect(nav.State(agent).moving, "not moving after MoveTo");
    // Asked before any frame is run: moving is true at once, but the length stays infinite until
    // an update has planned the path.
    Expect(std::isinf(nav.State(agent).remainingDistance), "the path's length is known before any update");
    float widest = 0;
    bool touchedWall = false;
    const bool arrived = nav.RunUntil([&] { return Horizontal(nav.At(agent), target) < 0.2f; }, 20, [&] {
        const Vector3 p = nav.At(agent);
        widest = std::max(widest, std::fabs(p.x));
        // The wall's own footprint, 12 by 1, without the agent's radius: the agent's centre must
        // never be inside it.
        touchedWall = touchedWall || (std::fabs(p.x) < 6 && std::fabs(p.z) < 0.5f);
    });
    Expect(arrived, "stopped at " + Show(nav.At(agent)));
    Expect(!touchedWall, "walked through the wall");
    // Makes sure the agent went past an end at x = 6 or -6. Had it skipped over the 1 m wall
    // between two frames, the footprint check alone would not notice.
    Expect(widest >= 6.0f, platform::Concat("never went round the end of the wall (widest ", widest, ")"));
}

void RemainingDistanceFollowsThePath() {
    group = "remaining distance";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId agent = nav.Add(Vector3(0, 0, -15));
    nav.MoveTo(agent, Vector3(0, 0, 5));
    nav.Frames(30);
    const NavAgentState state = nav.State(agent);
    const float straight = Horizontal(state.position, Vector3(0, 0, 5));
    // Nothing stands in the way, so the path is a straight line and its length must equal the
    // distance that is left.
    Expect(std::fabs(state.remainingDistance - straight) < 0.05f,
           platform::Concat("remaining ", state.remainingDistance, " on an open floor, ", straight, " in a line"));
    Expect(state.velocity.z > 1.0f, "not heading for the target: velocity " + Show(state.velocity));

    nav.MoveTo(agent, Vector3(5, 0, 5));  // a new target: its path is not known until the next update
    Expect(nav.State(agent).moving && std::isinf(nav.State(agent).remainingDistance),
           platform::Concat("the old path's length ", nav.State(agent).remainingDistance, " is reported"));
    // A single update has to be enough to replace the infinite length with the new path's.
    nav.Frames(1);
    const float turned = Horizontal(nav.At(agent), Vector3(5, 0, 5));
    Expect(std::fabs(nav.State(agent).remainingDistance - turned) < 0.05f,
           platform::Concat("remaining ", nav.State(agent).remainingDistance, " to the new target, ", turned, " in a line"));
}

void StandBrakesAndStays() {
    group = "stand";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId agent = nav.Add(Vector3(0, 0, -15));
    nav.MoveTo(agent, Vector3(0, 0, 15));
    nav.Frames(60);
    Expect(glm::length(nav.State(agent).velocity) > 2.0f, "did not get up to speed");
    nav.backend().Stand(agent);
    // Read before the next update: the order is dropped at once, while the speed is lost only over
    // the frames that follow.
    const NavAgentState stood = nav.State(agent);
    Expect(!stood.moving && stood.remainingDistance == 0, "still moving after Stand");
    nav.Frames(60);  // braking at 8 m/s^2 from 3.5 m/s takes under half a second
    const Vector3 braked = nav.At(agent);
    Expect(glm::length(nav.State(agent).velocity) < 0.01f, "still sliding: " + Show(nav.State(agent).velocity));
    nav.Frames(60);
    Expect(Horizontal(nav.At(agent), braked) < 1e-3f, "moved on after braking to " + Show(nav.At(agent)));
    // From 3.5 m/s at 8 m/s^2 braking takes 3.5 * 3.5 / 16 = 0.77 m, so 1.5 m leaves room without
    // letting the agent coast.
    Expect(Horizontal(braked, stood.position) < 1.5f, "braked over more than 1.5 m");
}

void RemovedAgentIsGoneAndItsIdServesANewOne() {
    group = "removal";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId first = nav.Add(Vector3(-3, 0, 0));
    const AgentId second = nav.Add(Vector3(3, 0, 0));
    // The second agent is under way while the first is removed, to show that the removal leaves
    // the others alone.
    nav.MoveTo(second, Vector3(3, 0, 10));
    nav.backend().RemoveAgent(first);
    // The state of an id without an agent reads as position zero and not moving.
    const NavAgentState gone = nav.State(first);
    Expect(gone.position == Vector3(0) && !gone.moving, "a removed agent is still reported at " + Show(gone.position));
    nav.backend().MoveTo(first, Vector3(0));  // ignored, not a crash
    // Removing the same agent twice must do no harm either.
    nav.backend().RemoveAgent(first);
    const AgentId third = nav.Add(Vector3(-6, 0, -6));
    Expect(third == first, platform::Concat("the freed id ", first, " was not used again: got ", third));
    Expect(Horizontal(nav.At(third), Vector3(-6, 0, -6)) < 1e-3f, "the new agent is at " + Show(nav.At(third)));
    Expect(!nav.State(third).moving, "the new agent took the old one's state");
    // Two seconds, in which the MoveTo sent to the freed id above must not turn up as an order for
    // the new agent.
    nav.Frames(120);
    Expect(Horizontal(nav.At(third), Vector3(-6, 0, -6)) < 1e-3f, "the new agent moved");
    // Started at z = 0 and bound for 10, so passing 3 shows that it kept its order through the
    // removal and the adding.
    Expect(nav.At(second).z > 3.0f, "the other agent stopped: " + Show(nav.At(second)));
}

void NeverWalksOffItsIslandTowardsATargetOnAnother() {
    group = "unreachable target";
    // Two segments like the course's: the lower one 10 down and beyond a gap.
    NavGeometry geometry;
    // This segment covers z from 0 to 30 and the lower one 50 to 80, which leaves a gap of 20
    // between them.
    AddSlab(geometry, Vector3(0, 0, 15), 24, 30);
    AddSlab(geometry, Vector3(0, -10, 65), 24, 30);
    Nav nav;
    if (!nav.Bake(geometry)) return Expect(false, "did not bake: " + nav.error);
    const AgentId agent = nav.Add(Vector3(0, -10, 70));
    nav.MoveTo(agent, Vector3(0, 0, 20));
    // Starts at the lowest float, so the first frame's height replaces it. Following the highest
    // point catches a jump up that was undone later.
    float highest = std::numeric_limits<float>::lowest();
    // The backend keeps moving until told to stand; the agent component stops it once it makes
    // no headway. Here: it must settle at the rim.
    nav.RunUntil([] { return false; }, 15, [&] { highest = std::max(highest, nav.At(agent).y); });
    Expect(highest < -9.9f, platform::Concat("left the lower segment, up to y ", highest));
    // 1 m beyond the segment's edge at z = 50, so the nearest point is the rim that faces the
    // target.
    const Vector3 rim = nav.Nearest(Vector3(0, -10, 49));
    Expect(Horizontal(nav.At(agent), rim) < kRimReach * NavAgentParams{}.radius,
           "stopped at " + Show(nav.At(agent)) + ", the rim is at " + Show(rim));
}

void TargetOffTheSurfaceIsTakenToTheNearestPointOnIt() {
    group = "target off the surface";
    NavGeometry geometry;
    AddStandingObstacle(geometry, Vector3(0, 0, 5), Vector3(2, 2, 2));
    const float radius = NavBakeSettings{}.agentRadius;
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 expected;
    };
    // The floor reaches 10 to each side and the obstacle 1, but the walkable surface ends an
    // agent's radius short of either. Hence 10 - radius at the edge and 1 + radius beside the
    // obstacle.
    const Case cases[] = {
        {"in the air", Vector3(3, 1.5f, -5), Vector3(3, 0, -5)},
        {"beyond the edge", Vector3(11.5f, 0, -5), Vector3(10 - radius, 0, -5)},
        {"on an obstacle's top", Vector3(0.8f, 2, 5), Vector3(1 + radius, 0, 5)},
    };
    Nav nav;
    if (!nav.Bake(Floor(geometry))) return Expect(false, "did not bake: " + nav.error);
    for (const Case& c : cases) {
        const AgentId agent = nav.Add(Vector3(0, 0, -15));
        const Vector3 nearest = nav.Nearest(c.target);
        // Loose, as the rim follows the voxels. What the agent has to reach is the point that was
        // really found, not the expected one.
        Expect(Horizontal(nearest, c.expected) < 0.6f, std::string(c.what) + ": the surface ends at " + Show(nearest));
        nav.backend().MoveTo(agent, nearest);
        // The result is left aside: at a rim the agent may never come within 0.05, and then the
        // full 15 seconds run. The check below, with its wider reach, decides.
        nav.RunUntil([&] { return Horizontal(nav.At(agent), nearest) < 0.05f; }, 15);
        Expect(Horizontal(nav.At(agent), nearest) < kRimReach * NavAgentParams{}.radius,
               std::string(c.what) + ": stopped at " + Show(nav.At(agent)));
        Expect(std::fabs(nav.At(agent).y) < 0.01f, std::string(c.what) + ": off the floor");
        // The next case starts at the same place, where an agent left behind could get in its way.
        nav.backend().RemoveAgent(agent);
    }
}

void AgentsAvoidEachOther() {
    group = "avoidance";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId north = nav.Add(Vector3(0, 0, 8));
    // Set 0.05 to the side, so the two do not meet exactly head-on.
    const AgentId south = nav.Add(Vector3(0.05f, 0, -8));
    nav.MoveTo(north, Vector3(0, 0, -8));
    nav.MoveTo(south, Vector3(0, 0, 8));
    float closest = std::numeric_limits<float>::max();
    // Both must be at their targets in the same frame. An early end is harmless, since by then
    // they have already passed each other.
    nav.RunUntil([&] { return Horizontal(nav.At(north), Vector3(0, 0, -8)) < 0.3f &&
                              Horizontal(nav.At(south), Vector3(0, 0, 8)) < 0.3f; },
                 20, [&] { closest = std::min(closest, Horizontal(nav.At(north), nav.At(south))); });
    // They steer aside before they meet; merely pushing overlaps apart would let them touch.
    Expect(closest > 1.1f * 2 * NavAgentParams{}.radius, platform::Concat("came within ", closest, " m"));
    Expect(Horizontal(nav.At(north), Vector3(0, 0, -8)) < 0.3f, "north did not arrive: " + Show(nav.At(north)));
    Expect(Horizontal(nav.At(south), Vector3(0, 0, 8)) < 0.3f, "south did not arrive: " + Show(nav.At(south)));
}

void ChasesATargetThatMovesEveryFrame() {
    group = "chase";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId agent = nav.Add(Vector3(-4, 0, -15));
    Vector3 target(4, 1.2f, -15);  // like a hang point on a runner's back
    const bool caught = nav.RunUntil([&] { return Horizontal(nav.At(agent), target) < 0.6f; }, 10, [&] {
        // The target runs at 2 m/s and moves after each update, so every frame the agent gets a
        // new order and must make headway between them. In 10 seconds it goes from z = -15 to 5,
        // still on the floor.
        target.z += 2.0f * kFrame;
        nav.MoveTo(agent, target);
    });
    Expect(caught, platform::Concat("fell behind: ", Horizontal(nav.At(agent), target), " m"));
}

void CrowdGrowsWithoutLosingAnyone() {
    group = "crowd growth";
    // More agents than the first crowd holds, then one wider than its largest radius: each
    // makes the crowd anew, and everyone must carry on from where they were.
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    std::vector<AgentId> agents;
    for (int i = 0; i < 70; ++i) {
        // Rows of ten, 2 apart: agent 23 stands at x = -3, z = -14. The check further down uses
        // the same formula, so the two must be changed together.
        const float x = -9 + static_cast<float>(i % 10) * 2.0f, z = -18 + static_cast<float>(i / 10) * 2.0f;
        agents.push_back(nav.Add(Vector3(x, 0, z)));
    }
    // The agent in the corner at (-9, -18); its way along x = -9 leads past the six others of its
    // column.
    const AgentId walker = agents.front();
    nav.MoveTo(walker, Vector3(-9, 0, 18));
    nav.Frames(30);
    // Taken right before the wide agent is added, with no frame run in between, so any difference
    // found later comes from remaking the crowd.
    const Vector3 before = nav.At(walker);
    NavAgentParams wide;
    wide.radius = 1.5f;
    const AgentId big = nav.Add(Vector3(0, 0, 15), wide);
    Expect(big != NavBackend::kNoAgent, "the wide agent was not added");
    for (size_t i = 0; i < agents.size(); ++i) {
        const float x = -9 + static_cast<float>(i % 10) * 2.0f, z = -18 + static_cast<float>(i / 10) * 2.0f;
        // Tested first, since an id that stands for no agent has no position to compare.
        if (agents[i] == NavBackend::kNoAgent) {
            Expect(false, platform::Concat("agent ", i, " was not added"));
        } else if (agents[i] != walker && Horizontal(nav.At(agents[i]), Vector3(x, 0, z)) > 0.05f) {
            Expect(false, platform::Concat("agent ", i, " moved to ", Show(nav.At(agents[i]))));
        }
    }
    Expect(Horizontal(nav.At(walker), before) < 1e-3f, "the walker jumped when the crowd was made anew");
    // No new MoveTo is given: the target has to outlive the making of the new crowd.
    Expect(nav.RunUntil([&] { return Horizontal(nav.At(walker), Vector3(-9, 0, 18)) < 0.3f; }, 20),
           "the walker did not carry on to its target: " + Show(nav.At(walker)));
}

void BakingAgainDropsEveryAgent() {
    group = "baking again";
    Nav nav;
    if (!nav.Bake(Floor())) return Expect(false, "did not bake: " + nav.error);
    const AgentId old = nav.Add(Vector3(5, 0, 5));
    // The line from (5, 5) to (-5, -5) runs through the origin, where the fresh agent is placed
    // below. If the old agent were still walking, it would push the new one.
    nav.MoveTo(old, Vector3(-5, 0, -5));
    nav.Frames(10);
    if (!nav.Bake(Floor())) return Expect(false, "did not bake again: " + nav.error);
    // The old id must read like one that was removed, although nobody removed it.
    Expect(!nav.State(old).moving && nav.State(old).position == Vector3(0), "an agent outlived its surface");
    const AgentId fresh = nav.Add(Vector3(0));
    nav.Frames(30);
    Expect(Horizontal(nav.At(fresh), Vector3(0)) < 1e-3f, "pushed aside by an agent of the old surface");
    nav.backend().Clear();
    // AddAgent is asked at a spot that had floor a moment ago and with a wide reach, so a refusal
    // can only mean that the surface is gone.
    Expect(!nav.backend().hasSurface() && nav.backend().AddAgent(Vector3(0), kProbe, {}) == NavBackend::kNoAgent,
           "Clear left a surface");
}

}  // namespace

int main() {
    // Keeps messages below a warning out of the output, so failures stand out.
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    // A test runs only if it is listed here. The bridge test exists in the browser build alone, so
    // its entry has the same condition.
    const std::function<void()> tests[] = {
        FloorsComeOutAtTheirOwnHeight,
        StatsDescribeTheGrid,
        TiltedBoxIsWalkedOnUpToTheSlopeLimit,
        ObstaclesCarveTheGroundAndTheirTopsAreNeverWalkable,
        RotatedObstacleCarvesAlongItsOwnAxes,
        ObstacleHangingLowLeavesNoHeadroom,
        NothingBuriedInAThickBoxIsWalkable,
        BadInputIsReportedByNameAndLeavesNoSurface,
#ifdef __EMSCRIPTEN__
        PageWithoutTheBridgeGetsAClearError,
#endif
        AgentIsPlacedOnTheSurfaceAndStaysWithoutATarget,
        GoesAroundAWallToItsTarget,
        RemainingDistanceFollowsThePath,
        StandBrakesAndStays,
        RemovedAgentIsGoneAndItsIdServesANewOne,
        NeverWalksOffItsIslandTowardsATargetOnAnother,
        TargetOffTheSurfaceIsTakenToTheNearestPointOnIt,
        AgentsAvoidEachOther,
        ChasesATargetThatMovesEveryFrame,
        CrowdGrowsWithoutLosingAnyone,
        BakingAgainDropsEveryAgent,
    };
    for (const auto& test : tests) test();
    // Both formats get the count; printf ignores an argument that its format does not use.
    std::printf(failures == 0 ? "navigation checks: all passed\n" : "navigation checks: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}

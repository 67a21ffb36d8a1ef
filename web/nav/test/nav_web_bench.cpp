// Navigation costs of the browser build on the load bench/nav_bench.cpp measures natively:
// four ground segments 24 wide and 92 long, each 10 lower and 113.7 further along z than the
// last, two box obstacles on each; 150 agents, 60 of them chasing points on a runner that
// moves every frame. Prints medians; run with `web/nav/test/run --bench`.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "level/CourseLayout.h"
#include "platform/nav/nav_backend.h"

namespace {

using platform::NavBackend;
using platform::Vector3;

using namespace CourseLayout;  // the course's segments, as the level builder lays them
// Times two things on a course built from the CourseLayout constants: baking its surface at two
// voxel sizes, and running a crowd of agents on it. Course builds the geometry; PlaceAgents puts
// the agents on the baked surface, so it has to follow a successful bake. CrowdUpdate then runs
// unmeasured frames before the measured ones. Results are printed as medians and compared with
// nothing, and a failed bake is printed too, with the exit status still 0.
constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kProbe(2, 4, 2);

// Each segment lies one drop lower and one step further than the last: with 10 and 113.7, segment
// 2 is 20 lower and 227.4 further along than segment 0.
Vector3 SegmentOrigin(int i) { return Vector3(0, -kSegmentDrop * static_cast<float>(i), kFirstSegmentZ + kSegmentStep * static_cast<float>(i)); }

platform::NavGeometry Course() {
    platform::NavGeometry geometry;
    for (int i = 0; i < kSegments; ++i) {
        const Vector3 origin = SegmentOrigin(i);
        // The box takes a centre and half sizes. Being 1 thick and centred 0.5 below the origin,
        // its top is at the origin's height; the obstacles, 1.5 up with a half height of 1.5,
        // stand on it.
        geometry.AddBox(origin + Vector3(0, -0.5f, 0), Vector3(kSegmentWidth, 1, kSegmentLength) * 0.5f);
        for (const float z : {-8.0f, 20.0f}) geometry.AddObstacle(origin + Vector3(0, 1.5f, z), Vector3(3, 1.5f, 0.75f));
    }
    return geometry;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy, so the caller's samples keep their order. Needs at least one sample; for an even
// count it returns the upper of the middle two, index 300 of 600.
double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void BakeCourse(float voxelSize) {
    auto backend = platform::CreateNavBackend();
    const platform::NavGeometry geometry = Course();
    platform::NavBakeSettings settings;
    settings.voxelSize = voxelSize;
    std::vector<double> samples;
    platform::NavBakeStats stats;
    for (int i = 0; i < 15; ++i) {
        std::string error;
        // The backend and the geometry were made once outside the loop, so a sample holds the bake
        // alone.
        const auto start = std::chrono::steady_clock::now();
        if (!backend->Bake(geometry, settings, stats, error)) {
            std::printf("the course did not bake: %s\n", error.c_str());
            return;
        }
        samples.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::printf("bake, 4 segments, %.2f m voxels: median %.1f ms over %zu (%d polygons, %d x %d voxels)\n",
                voxelSize, Median(samples), samples.size(), stats.polygons, stats.gridWidth, stats.gridDepth);
}

// Enemies in groups of five along both sides of every segment, as the placement sets them.
std::vector<NavBackend::AgentId> PlaceAgents(NavBackend& backend, int count) {
    std::vector<NavBackend::AgentId> agents;
    platform::NavAgentParams params;
    params.radius = 0.4f;
    params.height = 1.2f;
    params.speed = 6.0f;
    // n counts tries, not agents: a spot with no surface is skipped and the next one tried, so the
    // surface must have room for count agents.
    for (int n = 0; static_cast<int>(agents.size()) < count; ++n) {
        const int segment = (n / 30) % kSegments;
        // Five tries to a group, six groups to a segment. For n = 37 that is segment 1, group 1 on
        // the positive side, and the middle of the group's five places.
        const int group = (n / 5) % 6;
        const float side = group % 2 == 0 ? -kGroupX : kGroupX;
        // Three pairs of groups stand 8 apart. After 120 tries all four segments have had their
        // 30, and the next round moves 12 further along instead of landing on the first.
        const float z = -kPlacementBack + 8.0f * static_cast<float>(group / 2) + 12.0f * static_cast<float>(n / 120);
        const Vector3 at = SegmentOrigin(segment) + Vector3(side + static_cast<float>(n % 5) * 0.6f - 1.2f, 0,
                                                            z + static_cast<float>(n % 3));
        Vector3 onSurface;
        if (!backend.NearestPoint(at, kProbe, onSurface)) continue;
        // The point is already on the surface, so a tiny reach is enough.
        agents.push_back(backend.AddAgent(onSurface, Vector3(0.01f), params));
    }
    return agents;
}

void CrowdUpdate() {
    auto backend = platform::CreateNavBackend();
    platform::NavBakeStats stats;
    std::string error;
    if (!backend->Bake(Course(), {}, stats, error)) {
        std::printf("the course did not bake: %s\n", error.c_str());
        return;
    }
    const std::vector<NavBackend::AgentId> agents = PlaceAgents(*backend, 150);
    float time = 0;
    std::vector<double> updateSamples, readSamples;
    // One frame as the agent component drives it: new targets for the chasers, the crowd's
    // update, then every agent's state read.
    auto frame = [&] {
        time += kFrame;
        const Vector3 runner =
            SegmentOrigin(0) + Vector3(3.0f * std::sin(time * 0.5f), 1.2f, 30.0f * std::sin(time * 0.2f));
        for (int i = 0; i < 60; ++i) {
            // 20 steps of 0.314 make about a full circle, so the 60 chasers share 20 points around
            // the runner, three to each.
            const float angle = static_cast<float>(i % 20) * 0.314f;
            Vector3 target;
            // Without surface near the point, the chaser gets no new order in this frame.
            if (backend->NearestPoint(runner + Vector3(std::sin(angle), 0, std::cos(angle)) * 0.6f, kProbe, target)) {
                backend->MoveTo(agents[static_cast<size_t>(i)], target);
            }
        }
        const auto beforeUpdate = std::chrono::steady_clock::now();
        backend->Update(kFrame);
        const auto beforeRead = std::chrono::steady_clock::now();
        // The sum gives the states that are read a use.
        float sum = 0;
        for (const NavBackend::AgentId agent : agents) sum += backend->agentState(agent).position.x;
        const auto end = std::chrono::steady_clock::now();
        // Milliseconds times 1000, as the crowd's figures are printed in microseconds.
        updateSamples.push_back(Milliseconds(beforeRead - beforeUpdate) * 1000.0);
        readSamples.push_back(Milliseconds(end - beforeRead) * 1000.0);
        return sum;
    };
    for (int i = 0; i < 120; ++i) frame();  // past the first plans, into the chase
    // Drops what the 120 warm-up frames, two simulated seconds, recorded, so that all three
    // medians cover the same 600 frames.
    updateSamples.clear();
    readSamples.clear();
    std::vector<double> samples;
    for (int i = 0; i < 600; ++i) {
        // Takes in the target queries and the MoveTo calls as well, so it comes to more than the
        // update and the read together.
        const auto start = std::chrono::steady_clock::now();
        frame();
        samples.push_back(Milliseconds(std::chrono::steady_clock::now() - start) * 1000.0);
    }
    std::printf("crowd frame, %zu agents, 60 chasing: median %.0f us over %zu frames (the crowd's update %.0f us, "
                "reading every agent's state %.0f us)\n",
                agents.size(), Median(samples), samples.size(), Median(updateSamples), Median(readSamples));
}

}  // namespace

int main() {
    BakeCourse(0.25f);
    BakeCourse(0.35f);
    CrowdUpdate();
    return 0;
}

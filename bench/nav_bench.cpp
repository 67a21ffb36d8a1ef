// Navigation costs on a load like a full course: four ground segments 24 wide and 92 long,
// each 10 lower and 113.7 further along z than the last, two box obstacles on each; 150
// enemies, 60 of them chasing points on a runner that moves every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "course_crowd.h"
#include "level/CourseLayout.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"

namespace {

using platform::GameObject;
using platform::Vector3;

using namespace CourseLayout;  // the course's segments, as the level builder lays them
using bench::SegmentOrigin;
constexpr float kFrame = 1.0f / 60.0f;

GameObject* Box(const char* name, const Vector3& center, const Vector3& size) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(center);
    object->AddComponent<platform::BoxCollider>()->SetSize(size);
    return object;
}

// The course as the level builder lays it: slabs with their tops at the segment's y, and two
// obstacles standing in the middle of each.
void BuildCourse() {
    for (int i = 0; i < kSegments; ++i) {
        const Vector3 origin = SegmentOrigin(i);
        Box("Ground", origin + Vector3(0, -0.5f, 0), Vector3(kSegmentWidth, 1, kSegmentLength));
        for (const float z : {-8.0f, 20.0f}) {
            Box("Obstacle", origin + Vector3(0, 1.5f, z), Vector3(6, 3, 1.5f))->SetTag("Obstacle");
        }
    }
}

void BM_BakeCourse(benchmark::State& state) {
    platform::Engine engine;
    BuildCourse();
    auto* surface = GameObject::Create("Level")->AddComponent<platform::NavMeshSurface>();
    for (auto _ : state) {
        if (!surface->BuildNavMesh()) state.SkipWithError("the course did not bake");
    }
    state.counters["polygons"] = static_cast<double>(surface->stats().polygons);
}
BENCHMARK(BM_BakeCourse)->Unit(benchmark::kMillisecond);

void BM_AgentUpdate150With60Chasing(benchmark::State& state) {
    platform::Engine engine;
    BuildCourse();
    GameObject::Create("Level")->AddComponent<platform::NavMeshSurface>()->BuildNavMesh();
    std::vector<platform::NavMeshAgent*> agents = bench::PlaceCrowd(150);
    auto& nav = engine.Module<platform::NavSystem>();
    // The chasers are the first segment's enemies; they run after twenty points around a
    // runner who goes up and down the segment's middle.
    float time = 0;
    auto frame = [&] {
        time += kFrame;
        const Vector3 runner = SegmentOrigin(0) + Vector3(3.0f * std::sin(time * 0.5f), 1.2f,
                                                          30.0f * std::sin(time * 0.2f));
        for (int i = 0; i < 60; ++i) {
            const float angle = static_cast<float>(i % 20) * 0.314f;
            agents[static_cast<size_t>(i)]->SetDestination(runner +
                                                           Vector3(std::sin(angle), 0, std::cos(angle)) * 0.6f);
        }
        nav.Navigate(kFrame);
    };
    for (int i = 0; i < 120; ++i) frame();  // past the first plans, into the chase
    for (auto _ : state) frame();
}
BENCHMARK(BM_AgentUpdate150With60Chasing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The navigation bake of the course the game builds: the four-segment level with its finish zone,
// collected from the scene after the level builder's start, with the scene's own bake settings.
// The bake alone (Recast's voxels to one Detour tile) and the surface's whole rebuild, which
// also collects the colliders and hands the tile to the crowd.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/recast_bake.h"

#include "loaded_course.h"

namespace {

// The course of level 3 (four segments), built by the game's first frame; the same obstacles
// every run, so that runs compare.
std::unique_ptr<platform::Engine> BuiltCourse() {
    platform::Log::SetMinimumLevel(platform::LogLevel::Error);
    platform::Random::InitState(7);
    platform::Random::MakeClockSeedsRepeatable(7);
    auto engine = LoadedCourse(3);
    if (engine) engine->RunFrame(1.0f / 60);
    return engine;
}

platform::NavMeshSurface* CourseSurface(benchmark::State& state) {
    auto* surface = platform::FindObjectOfType<platform::NavMeshSurface>();
    if (!surface) state.SkipWithError("the scene has no navigation surface");
    return surface;
}

void ReportStats(benchmark::State& state, const platform::NavGeometry& geometry, const platform::NavBakeStats& stats) {
    state.counters["polygons"] = stats.polygons;
    state.counters["grid_cells"] = static_cast<double>(stats.gridWidth) * stats.gridDepth;
    state.counters["boxes"] = static_cast<double>(geometry.solids.size());
    state.counters["obstacles"] = static_cast<double>(geometry.obstacles.size());
    state.counters["triangles"] = geometry.triangleCount();
}

void BM_BakeGameCourse(benchmark::State& state) {
    auto engine = BuiltCourse();
    platform::NavMeshSurface* surface = engine ? CourseSurface(state) : nullptr;
    if (!surface) return;
    platform::NavGeometry geometry;
    surface->CollectGeometry(geometry);
    platform::NavBakeStats stats;
    for (auto _ : state) {
        platform::recast::BakedTile tile;
        std::string error;
        if (!platform::recast::BakeTile(geometry, surface->settings(), tile, stats, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(tile.data.get());
    }
    ReportStats(state, geometry, stats);
}
BENCHMARK(BM_BakeGameCourse)->Unit(benchmark::kMillisecond);

void BM_RebuildGameCourseSurface(benchmark::State& state) {
    auto engine = BuiltCourse();
    platform::NavMeshSurface* surface = engine ? CourseSurface(state) : nullptr;
    if (!surface) return;
    for (auto _ : state) {
        if (!surface->BuildNavMesh()) {
            state.SkipWithError("the course did not bake");
            return;
        }
    }
    platform::NavGeometry geometry;
    surface->CollectGeometry(geometry);
    ReportStats(state, geometry, surface->stats());
}
BENCHMARK(BM_RebuildGameCourseSurface)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

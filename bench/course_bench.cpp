// The level build of a four-segment course (surface bake included), and a frame of play on it.
#include <benchmark/benchmark.h>

#include <memory>

#include "flow/GameController.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/log.h"

namespace {

std::unique_ptr<platform::Engine> LoadedCourse(int level) {
    platform::EngineOptions options;
    options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<platform::Engine>(options);
    GameController::State = STARTING;
    std::string error;
    if (!engine->LoadContent(error)) {
        platform::Log::Error(error);
        return nullptr;
    }
    GameController::Level = level;  // read by the builder at its start, after the controller's creation
    return engine;
}

void BM_LevelBuildFourSegments(benchmark::State& state) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    platform::Random::InitState(7);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = LoadedCourse(3);
        if (!engine) {
            state.SkipWithError("content does not load");
            return;
        }
        state.ResumeTiming();
        engine->RunFrame(1.0f / 60);  // the level builder's start builds the whole course
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelBuildFourSegments)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameOfPlay(benchmark::State& state) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    platform::Random::InitState(7);
    auto engine = LoadedCourse(3);
    if (!engine) {
        state.SkipWithError("content does not load");
        return;
    }
    engine->RunFrame(1.0f / 60);
    const platform::Vector2 middle = engine->screenSize() * platform::Vector2(0.5f, 0.3f);
    engine->input().Push(platform::InputEvent::PointerDown(middle));
    engine->RunFrame(1.0f / 60);
    int frame = 0;
    for (auto _ : state) {
        // A finger that sways a little, as a person's does, so the runner turns and moves.
        const float sway = (frame++ % 40 < 20 ? 1.0f : -1.0f) * 3.0f;
        engine->input().Push(platform::InputEvent::PointerMove(middle + platform::Vector2(sway, 0)));
        engine->RunFrame(1.0f / 60);
    }
}
BENCHMARK(BM_HeadlessFrameOfPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

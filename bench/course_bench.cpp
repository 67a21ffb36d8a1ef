// The level build of a four-segment course (surface bake included), a frame of play on it, the
// busiest frame the enemies make, and a whole level played by the bot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bot/Autoplay.h"
#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/log.h"
#include "platform/input/input_module.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_system.h"
#include "player/Player.h"

#include "loaded_course.h"

namespace {

void BM_LevelBuildFourSegments(benchmark::State& state) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = LoadedCourse(3);
        if (!engine) {
            state.SkipWithError("content does not load");
            return;
        }
        // Seeded for every build, so each iteration builds the same course with the same
        // obstacles and the repetitions measure one piece of work.
        platform::Random::InitState(7);
        state.ResumeTiming();
        engine->RunFrame(1.0f / 60);  // the level builder's start builds the whole course
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelBuildFourSegments)->Unit(benchmark::kMillisecond);

// The four-segment course built and the finger down in the middle of the screen: play has begun.
std::unique_ptr<platform::Engine> CourseInPlay(benchmark::State& state, platform::Vector2& finger) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    platform::Random::InitState(7);
    auto engine = LoadedCourse(3);
    if (!engine) {
        state.SkipWithError("content does not load");
        return nullptr;
    }
    engine->RunFrame(1.0f / 60);
    finger = engine->screenSize() * platform::Vector2(0.5f, 0.3f);
    platform::InputOf(*engine).Push(platform::InputEvent::PointerDown(finger));
    engine->RunFrame(1.0f / 60);
    return engine;
}

void BM_HeadlessFrameOfPlay(benchmark::State& state) {
    platform::Vector2 middle;
    auto engine = CourseInPlay(state, middle);
    if (!engine) return;
    int frame = 0;
    for (auto _ : state) {
        // A finger that sways a little, as a person's does, so the runner turns and moves.
        const float sway = (frame++ % 40 < 20 ? 1.0f : -1.0f) * 3.0f;
        platform::InputOf(*engine).Push(platform::InputEvent::PointerMove(middle + platform::Vector2(sway, 0)));
        engine->RunFrame(1.0f / 60);
    }
}
BENCHMARK(BM_HeadlessFrameOfPlay)->Unit(benchmark::kMicrosecond);

// Copies of the course's own enemies, each beside its original, until `total` stand on the
// course; only of those out of the runner's sight, so that the copies stand idle.
std::vector<Enemy*> FilledTo(std::vector<Enemy*> enemies, size_t total, const platform::Vector3& runner) {
    std::vector<const Enemy*> models;
    for (const Enemy* enemy : enemies) {
        if (glm::distance(enemy->transform()->position(), runner) > 40) models.push_back(enemy);
    }
    const size_t originals = models.size();
    for (size_t i = 0; originals > 0 && enemies.size() < total; ++i) {
        const Enemy* original = models[i % originals];
        const int round = static_cast<int>(i / originals);
        const platform::Vector3 beside(0.9f * static_cast<float>(round % 3 - 1), 0, 0.8f * static_cast<float>(round / 3 + 1));
        platform::GameObject* copy = platform::Instantiate(original->gameObject());
        auto* enemy = copy ? copy->GetComponent<Enemy>() : nullptr;
        if (!enemy) break;
        const platform::Vector3 at = original->transform()->position() + beside;
        if (auto* agent = copy->GetComponent<platform::NavMeshAgent>()) agent->Warp(at);
        copy->transform()->SetPosition(at);
        enemies.push_back(enemy);
    }
    return enemies;
}

// The busiest moment of a four-segment level: enemies chasing the runner, 19 riding him (the
// twentieth would end the run) and 10 dead ones flying off, the rest standing where the course
// put them. Enemies are moved into place; the game's own rules do the rest.
void RunBusiestFrames(benchmark::State& state, size_t total, int chasing) {
    platform::Vector2 middle;
    auto engine = CourseInPlay(state, middle);
    if (!engine) return;
    Player* runner = platform::FindObjectOfType<Player>();
    std::vector<Enemy*> enemies = platform::FindObjectsOfType<Enemy>();
    const size_t wanted = std::max(total, static_cast<size_t>(30 + chasing));
    if (runner && enemies.size() < wanted) enemies = FilledTo(enemies, wanted, runner->transform()->position());
    if (!runner || enemies.size() < wanted) {
        state.SkipWithError("the course has too few enemies");
        return;
    }
    auto place = [](Enemy* enemy, platform::Vector3 at) {
        if (auto* agent = enemy->GetComponent<platform::NavMeshAgent>()) agent->Warp(at);
        enemy->transform()->SetPosition(at);
    };
    const platform::Vector3 at = runner->transform()->position();
    for (int i = 0; i < 19; ++i) place(enemies[i], at + platform::Vector3(i % 2 ? 3.0f : -3.0f, 0, 2 + 0.2f * i));
    for (int i = 19; i < 29; ++i) enemies[i]->Dead({(i % 2 ? 6.0f : -6.0f), 8, 4});
    engine->RunFrame(1.0f / 60);
    for (int i = 0; i < 30; ++i) engine->RunFrame(1.0f / 60);  // the nineteen glide on
    // The finger lifts: he stands, so the chasers can be kept running at him from out of reach.
    platform::InputOf(*engine).Push(platform::InputEvent::PointerUp(middle));
    engine->RunFrame(1.0f / 60);
    auto chasers = [&] {
        const platform::Vector3 now = runner->transform()->position();
        for (int i = 30; i < 30 + chasing; ++i) {
            if (enemies[i]->isDead || enemies[i]->hanging()) continue;
            const float ahead = 12.0f + static_cast<float>((i * 7) % 10);
            place(enemies[i], {(i % 2 ? 6.5f : -6.5f), now.y, now.z + (i % 3 ? ahead : -ahead)});
        }
    };
    auto throwDead = [&] {
        for (int i = 19; i < 29; ++i) {
            if (auto* body = enemies[i]->GetComponent<platform::Rigidbody>()) body->SetVelocity({i % 2 ? 6.0f : -6.0f, 8, 4});
        }
    };
    chasers();
    int frame = 0;
    std::vector<double> frameSeconds;
    for (auto _ : state) {
        if (++frame % 20 == 0) {
            state.PauseTiming();
            chasers();
            if (frame % 60 == 0) throwDead();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        engine->RunFrame(1.0f / 60);
        frameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The median frame as well as the mean: on a busy machine the median is the figure that
    // other processes taking the CPU now and then leave alone (the peer engine reports its own so).
    if (!frameSeconds.empty()) {
        std::nth_element(frameSeconds.begin(), frameSeconds.begin() + frameSeconds.size() / 2, frameSeconds.end());
        state.counters["frame_median_us"] = frameSeconds[frameSeconds.size() / 2] * 1e6;
    }
    int riding = 0, chasingNow = 0, dead = 0;
    for (Enemy* enemy : enemies) {
        riding += enemy->hanging() && !enemy->isDead;
        chasingNow += enemy->following();
        dead += enemy->isDead;
    }
    state.counters["enemies"] = static_cast<double>(enemies.size());
    state.counters["riding"] = riding;
    state.counters["chasing"] = chasingNow;
    state.counters["dead"] = dead;
    state.counters["playing"] = GameController::IsPlaying();
    state.counters["visible"] = platform::RenderSystem::Current().stats().visibleRenderers;
}

// The course as built: 60 chasers.
void BM_BusiestFrameOfPlay(benchmark::State& state) { RunBusiestFrames(state, 0, 60); }
BENCHMARK(BM_BusiestFrameOfPlay)->Unit(benchmark::kMicrosecond);

// Crowded to 600 enemies, 240 of them chasing.
void BM_BusiestFrameWith600Enemies(benchmark::State& state) { RunBusiestFrames(state, 600, 240); }
BENCHMARK(BM_BusiestFrameWith600Enemies)->Unit(benchmark::kMicrosecond);

// Level 2 from the menu to the complete panel, played by the bot: the wall time of a whole level.
void BM_AutoplayedLevel2(benchmark::State& state) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    for (auto _ : state) {
        state.PauseTiming();
        platform::Random::InitState(1);
        platform::Random::MakeClockSeedsRepeatable(1);
        auto engine = LoadedCourse(2);
        if (!engine) {
            state.SkipWithError("content does not load");
            return;
        }
        Autoplay bot({1});
        platform::SetInputSource(*engine, &bot);
        state.ResumeTiming();
        int frames = 0;
        while (!GameController::IsCompleted() && !GameController::IsGameOver() && frames < 60 * 120) {
            engine->RunFrame(1.0f / 60);
            ++frames;
        }
        state.PauseTiming();
        state.counters["frames"] = frames;
        if (!GameController::IsCompleted()) state.SkipWithError("the bot did not complete level 2");
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoplayedLevel2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

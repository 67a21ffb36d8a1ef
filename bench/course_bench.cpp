// The level build of a four-segment course (surface bake included), a frame of play on it, the
// busiest frame the enemies make, and a whole level played by the bot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bot/Autoplay.h"
#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "level/LevelManager.h"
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
        // obstacles (which the builder draws from a clock seed) and the repetitions measure one
        // piece of work.
        platform::Random::InitState(7);
        platform::Random::MakeClockSeedsRepeatable(7);
        state.ResumeTiming();
        engine->RunFrame(1.0f / 60);  // the level builder's start builds the whole course
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelBuildFourSegments)->Unit(benchmark::kMillisecond);

// The course built (four segments unless `segments` says otherwise) and the finger down in the
// middle of the screen: play has begun.
std::unique_ptr<platform::Engine> CourseInPlay(benchmark::State& state, platform::Vector2& finger, int segments = 0) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
    // The same course, obstacles included, every run: two builds play the same frames.
    platform::Random::InitState(7);
    platform::Random::MakeClockSeedsRepeatable(7);
    auto engine = LoadedCourse(3);
    if (!engine) {
        state.SkipWithError("content does not load");
        return nullptr;
    }
    if (segments > 0) {
        LevelManager* builder = platform::FindObjectOfType<LevelManager>();
        if (!builder) {
            state.SkipWithError("the scene has no level builder");
            return nullptr;
        }
        builder->lvlLenght = segments;  // read by its start, in the first frame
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

// The busiest moment of a level: enemies chasing the runner, 19 riding him (the twentieth would
// end the run) and 10 dead ones flying off, the rest standing where the course put them.
// Enemies are moved into place; the game's own rules do the rest.
class BusiestFrames {
public:
    // `total`: copies are added until that many enemies stand on the course; `segments`: the
    // course's length (0: the four of the level).
    BusiestFrames(benchmark::State& state, size_t total, int chasing, int segments = 0) : chasing_(chasing) {
        engine_ = CourseInPlay(state, middle_, segments);
        if (!engine_) return;
        runner_ = platform::FindObjectOfType<Player>();
        enemies_ = platform::FindObjectsOfType<Enemy>();
        const size_t wanted = std::max(total, static_cast<size_t>(30 + chasing));
        if (runner_ && enemies_.size() < wanted) enemies_ = FilledTo(enemies_, wanted, runner_->transform()->position());
        if (!runner_ || enemies_.size() < wanted) {
            state.SkipWithError("the course has too few enemies");
            engine_.reset();
            return;
        }
        const platform::Vector3 at = runner_->transform()->position();
        for (int i = 0; i < 19; ++i) Place(enemies_[i], at + platform::Vector3(i % 2 ? 3.0f : -3.0f, 0, 2 + 0.2f * i));
        for (int i = 19; i < 29; ++i) enemies_[i]->Dead({(i % 2 ? 6.0f : -6.0f), 8, 4});
        engine_->RunFrame(1.0f / 60);
        for (int i = 0; i < 30; ++i) engine_->RunFrame(1.0f / 60);  // the nineteen glide on
        // The finger lifts: he stands, so the chasers can be kept running at him from out of reach.
        platform::InputOf(*engine_).Push(platform::InputEvent::PointerUp(middle_));
        engine_->RunFrame(1.0f / 60);
        Chase();
    }
    bool ready() const { return engine_ != nullptr; }

    // One frame, timed; every 20th frame the chasers are put back out of reach first (untimed).
    // Never inlined, so that a profiler can count these frames alone (callgrind's --toggle-collect).
    [[gnu::noinline]] void Frame(benchmark::State* state) {
        if (++frame_ % 20 == 0) {
            if (state) state->PauseTiming();
            Chase();
            if (frame_ % 60 == 0) ThrowDead();
            if (state) state->ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        engine_->RunFrame(1.0f / 60);
        frameSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    // The median frame as well as the mean: on a busy machine the median is the figure that
    // other processes taking the CPU now and then leave alone (the peer engine reports its own so).
    double MedianFrameSeconds() {
        if (frameSeconds_.empty()) return 0;
        std::nth_element(frameSeconds_.begin(), frameSeconds_.begin() + frameSeconds_.size() / 2, frameSeconds_.end());
        return frameSeconds_[frameSeconds_.size() / 2];
    }
    size_t enemies() const { return enemies_.size(); }

    void Report(benchmark::State& state) {
        if (!frameSeconds_.empty()) state.counters["frame_median_us"] = MedianFrameSeconds() * 1e6;
        int riding = 0, chasingNow = 0, dead = 0;
        for (Enemy* enemy : enemies_) {
            riding += enemy->hanging() && !enemy->isDead;
            chasingNow += enemy->following();
            dead += enemy->isDead;
        }
        state.counters["enemies"] = static_cast<double>(enemies_.size());
        state.counters["riding"] = riding;
        state.counters["chasing"] = chasingNow;
        state.counters["dead"] = dead;
        state.counters["playing"] = GameController::IsPlaying();
        state.counters["visible"] = platform::RenderSystem::Current().stats().visibleRenderers;
    }

private:
    static void Place(Enemy* enemy, platform::Vector3 at) {
        if (auto* agent = enemy->GetComponent<platform::NavMeshAgent>()) agent->Warp(at);
        enemy->transform()->SetPosition(at);
    }
    void Chase() {
        const platform::Vector3 now = runner_->transform()->position();
        for (int i = 30; i < 30 + chasing_; ++i) {
            if (enemies_[i]->isDead || enemies_[i]->hanging()) continue;
            const float ahead = 12.0f + static_cast<float>((i * 7) % 10);
            Place(enemies_[i], {(i % 2 ? 6.5f : -6.5f), now.y, now.z + (i % 3 ? ahead : -ahead)});
        }
    }
    void ThrowDead() {
        for (int i = 19; i < 29; ++i) {
            if (auto* body = enemies_[i]->GetComponent<platform::Rigidbody>()) body->SetVelocity({i % 2 ? 6.0f : -6.0f, 8, 4});
        }
    }

    int chasing_;
    platform::Vector2 middle_;
    std::unique_ptr<platform::Engine> engine_;
    Player* runner_ = nullptr;
    std::vector<Enemy*> enemies_;
    int frame_ = 0;
    std::vector<double> frameSeconds_;
};

// STAIRRUN_BENCH_FRAMES=N runs each busiest-frame benchmark for exactly N frames: the dead
// enemies' bodies and the chasers go through the same frames whatever the speed, so that two
// builds under a profiler that counts instructions (callgrind) do the same work.
void FixedFrames(benchmark::internal::Benchmark* benchmark) {
    const char* frames = std::getenv("STAIRRUN_BENCH_FRAMES");
    if (frames && std::atoi(frames) > 0) benchmark->Iterations(std::atoi(frames));
}

void RunBusiestFrames(benchmark::State& state, size_t total, int chasing) {
    BusiestFrames frames(state, total, chasing);
    if (!frames.ready()) return;
    for (auto _ : state) frames.Frame(&state);
    frames.Report(state);
}

// The course as built: 60 chasers.
void BM_BusiestFrameOfPlay(benchmark::State& state) { RunBusiestFrames(state, 0, 60); }
BENCHMARK(BM_BusiestFrameOfPlay)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

// The crowd's scaling curve, two in five chasing: 150, 300, 600 and 1,200 enemies.
void BM_BusiestFrameWith150Enemies(benchmark::State& state) { RunBusiestFrames(state, 150, 60); }
BENCHMARK(BM_BusiestFrameWith150Enemies)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

void BM_BusiestFrameWith300Enemies(benchmark::State& state) { RunBusiestFrames(state, 300, 120); }
BENCHMARK(BM_BusiestFrameWith300Enemies)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

// Crowded to 600 enemies, 240 of them chasing.
void BM_BusiestFrameWith600Enemies(benchmark::State& state) { RunBusiestFrames(state, 600, 240); }
BENCHMARK(BM_BusiestFrameWith600Enemies)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

// Twice that crowd, twice the chasers: the cost should grow no faster than the crowd.
void BM_BusiestFrameWith1200Enemies(benchmark::State& state) { RunBusiestFrames(state, 1200, 480); }
BENCHMARK(BM_BusiestFrameWith1200Enemies)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

// What an enemy standing idle far down the course, out of sight, costs a frame: the busiest
// frame on a course of 16 segments against the same on one of 2, whose difference is the
// enemies of the 14 more segments, none of them seen or near the runner. The timed frames are
// the long course's; `idle_enemy_us` is the difference of the two median frames per enemy.
void BM_IdleUnseenEnemiesTwoAndSixteenSegments(benchmark::State& state) {
    constexpr int kShortFrames = 600;
    double shortMedian = 0;
    size_t shortEnemies = 0;
    {
        BusiestFrames shortCourse(state, 0, 60, 2);
        if (!shortCourse.ready()) return;
        for (int i = 0; i < kShortFrames; ++i) shortCourse.Frame(nullptr);
        shortMedian = shortCourse.MedianFrameSeconds();
        shortEnemies = shortCourse.enemies();
    }
    BusiestFrames longCourse(state, 0, 60, 16);
    if (!longCourse.ready()) return;
    for (auto _ : state) longCourse.Frame(&state);
    longCourse.Report(state);
    const double more = static_cast<double>(longCourse.enemies()) - static_cast<double>(shortEnemies);
    state.counters["short_frame_median_us"] = shortMedian * 1e6;
    state.counters["short_enemies"] = static_cast<double>(shortEnemies);
    if (more > 0) state.counters["idle_enemy_us"] = (longCourse.MedianFrameSeconds() - shortMedian) * 1e6 / more;
}
BENCHMARK(BM_IdleUnseenEnemiesTwoAndSixteenSegments)->Unit(benchmark::kMicrosecond)->Apply(FixedFrames);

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

// What keeping a replay costs a frame (every run records itself), and how fast a recorded
// whole level plays back headless against real time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/app/prepared_game.h"
#include "platform/app/replay_session.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"

namespace {

// The golden level-1 win: a whole level as the bot played it.
const std::filesystem::path kLevelReplay =
    std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR).parent_path() / "tests" / "golden" / "level1-win.replay";

platform::ReplayHeader Header() {
    platform::ReplayHeader header;
    header.gameVersion = "0123456789ab";
    header.contentHash = "0123456789abcdef";
    header.preferences = {{"Diamond", int64_t{3}}, {"FirstLaunch", int64_t{0}}, {"Level", int64_t{2}}, {"Vibration", int64_t{1}}};
    return header;
}

// One frame's recording: the frame tap reading the frame's queued input and keeping it.
// Arg: the events the frame brings (0: a quiet frame; 1: a finger move, the bot's usual
// frame; 4: a busy one).
void BM_RecordFrame(benchmark::State& state) {
    platform::Engine engine;
    std::vector<platform::InputEvent> events;
    for (int i = 0; i < state.range(0); ++i) events.push_back(platform::InputEvent::PointerMove({270.5f + i, 480.25f}));
    platform::InputOf(engine).ReplacePending(events);
    auto session = std::make_unique<platform::ReplaySession>();
    session->StartRecording(Header());
    int frame = 0;
    for (auto _ : state) {
        // A new recording every hour of play at 60 frames a second, as a long window session
        // would never need: the buffer's growth is part of the cost, not its size.
        if (frame == 216000) {
            state.PauseTiming();
            session = std::make_unique<platform::ReplaySession>();
            session->StartRecording(Header());
            frame = 0;
            state.ResumeTiming();
        }
        session->FrameInput(frame++, 1.0f / 60, engine);
    }
    benchmark::DoNotOptimize(session->frameBytes().data());
}
BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->Arg(4);

void DesktopDevices(const std::filesystem::path& dataFolder, bool) {
    platform::InstallLocalDeviceBackends(dataFolder, platform::AudioOutput::Recording);
}

// A whole level played back headless, as --replay runs it. x_real_time: how many times faster
// than the level took to play (its frames' unscaled time: the finish slows the game's clock).
void BM_PlaybackWholeLevel(benchmark::State& state) {
    platform::Log::SetMinimumLevel(platform::LogLevel::Error);
    char pattern[] = "/tmp/stairrun-replay-bench-XXXXXX";
    const std::filesystem::path data = mkdtemp(pattern);
    double levelSeconds = 0, wallSeconds = 0;
    std::unique_ptr<platform::PreparedGame> game;
    for (auto _ : state) {
        state.PauseTiming();
        game.reset();
        platform::CommandLine options;
        options.headless = true;
        options.replayFile = kLevelReplay;
        options.replayAnyway = true;
        options.dataDir = data;
        game = std::make_unique<platform::PreparedGame>(options, STAIRRUN_SOURCE_CONTENT_DIR, &DesktopDevices);
        if (game->Prepare()) {
            state.SkipWithError("the level's replay does not load");
            break;
        }
        const int frames = game->replay().playbackFrames();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) game->engine().RunFrame(1.0f / 60);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        levelSeconds += game->engine().time().unscaledTime();
    }
    game.reset();
    state.counters["x_real_time"] = wallSeconds > 0 ? levelSeconds / wallSeconds : 0;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PlaybackWholeLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

#include "platform/app/app.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/app/command_line.h"
#include "platform/app/crash_report.h"
#include "platform/app/frame_clock.h"
#include "platform/app/prepared_game.h"
#include "platform/app/replay_io.h"
#include "platform/app/run_result.h"
#include "platform/app/window.h"
#include "platform/app/window_loop.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/app/ui_layout.h"

namespace platform {
namespace {

constexpr float kHeadlessFrameTime = kFixedFrameTime;
constexpr int kDefaultHeadlessFrames = 600;  // ten seconds, when nothing says how long
constexpr int kDefaultOffscreenFrames = 120;  // long enough for the scene to settle into its first look
// The bot told to play a number of levels plays until it has: bounded, as an input script is,
// by a day of frames [frames].
constexpr int kBotLevelsFrames = 24 * 60 * 60 * 60;
constexpr const char* kDefaultScreenshot = "screenshot.png";

// The process's start, as near as the program can see it: taken while static objects are made,
// before any other of ours (only the loader's work comes before), so a window's
// first_frame_seconds counts the set-up that runs before main too.
__attribute__((init_priority(101))) const std::chrono::steady_clock::time_point processStarted =
    std::chrono::steady_clock::now();

std::filesystem::path DefaultContentDir(const char* argv0) {
    // Installed beside the binary wins over the source tree it was built from.
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::path(argv0).parent_path() / "content";
    if (std::filesystem::exists(beside / "scene.json", ec)) return beside;
    return STAIRRUN_SOURCE_CONTENT_DIR;
}

int FrameBudget(const CommandLine& options, const ScriptedInput* script, int replayFrames = 0) {
    if (options.frames) return *options.frames;
    if (options.replayFile) return replayFrames;
    if (options.seconds) return static_cast<int>(std::ceil(*options.seconds / kHeadlessFrameTime - 1e-9));
    if (script && script->LastFrame() >= 0) return script->LastFrame() + 1;
    if (options.autoplayLevels) return kBotLevelsFrames;
    return kDefaultHeadlessFrames;
}

void InstallDesktopDevices(const std::filesystem::path& dataFolder, bool headless) {
    InstallLocalDeviceBackends(dataFolder, headless ? AudioOutput::Recording : AudioOutput::Speakers);
}

class App {
public:
    explicit App(const CommandLine& options, const char* argv0)
        : game_(options, DefaultContentDir(argv0), InstallDesktopDevices) {}

    int Run() {
        if (game_.options().dumpReplayFile) return PrintReplay(*game_.options().dumpReplayFile);
        if (const std::optional<int> status = game_.Prepare()) return *status;
        CrashReport crash(game_.replay(), game_.reportFolder());
        try {
            return RunPrepared();
        } catch (const std::exception& e) {
            // Say what went wrong instead of dying with a raw abort, and keep the run that led here.
            std::cerr << "stairrun: stopped by an internal error: " << e.what() << "\n";
            crash.Write(std::string("internal error: ") + e.what());
            return 1;
        }
    }

private:
    int RunPrepared() {
        const CommandLine& options = game_.options();
        if (!options.headless) return RunInWindow(game_.engine());
        const int frames = FrameBudget(options, game_.script(), game_.replay().playbackFrames());
        if (!options.frames && !options.seconds && !game_.script() && !options.replayFile && !options.autoplayLevels) {
            std::cerr << "stairrun: headless run of " << frames << " frames (use --frames or --seconds)\n";
        }
        return RunHeadless(game_.engine(), frames, game_.seed());
    }

    // With no display the game runs offscreen and leaves a screenshot, so a run on a server
    // still shows what it drew.
    int RunInWindow(Engine& engine) {
        const CommandLine& options = game_.options();
        WindowRun run;
        run.width = options.width;
        run.height = options.height;
        run.screenshot = options.screenshot;
        run.uiLayout = options.uiLayout;
        run.offscreen = Window::UseOffscreenWithoutDisplay();
        run.started = processStarted;
        run.bot = game_.bot();
        run.seed = game_.seed();
        if (options.frames || options.seconds || game_.script() || options.replayFile || options.autoplayLevels) {
            run.frames = FrameBudget(options, game_.script(), game_.replay().playbackFrames());
        }
        if (run.offscreen) {
            // A replay never writes into the player's data folder: its picture only when asked.
            if (!run.screenshot && !options.replayFile) run.screenshot = game_.dataFolder() / kDefaultScreenshot;
            if (!run.frames) run.frames = kDefaultOffscreenFrames;
            if (options.autoplayLevels && !options.frames && !options.seconds) {
                std::cerr << "stairrun: no display; running offscreen until the bot has played "
                          << options.autoplayLevels << (options.autoplayLevels == 1 ? " level\n" : " levels\n");
            } else {
                std::cerr << "stairrun: no display; running " << *run.frames << " frames offscreen\n";
            }
        }
        if (const Replay* replay = game_.replay().playback()) run.pace = RecordedPace(*replay);
        const auto start = std::chrono::steady_clock::now();
        const int status = RunWindowed(engine, run);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int replayStatus = FinishReplay(game_, RunResult(engine, game_.seed(), wall));
        return status != 0 ? status : replayStatus;
    }

    int RunHeadless(Engine& engine, int frames, uint64_t seed) {
        const auto start = std::chrono::steady_clock::now();
        int ran = 0;
        while (ran < frames && !BotFinished()) {
            engine.RunFrame(kHeadlessFrameTime);
            ++ran;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Json result = RunResult(engine, seed, wall);
        std::cout << "result " << result.dump() << std::endl;
        // Whoever reads the result (a test, a script) must not take a lost line for success.
        const int outputStatus = ReportedOutput("the result line");
        const int replayStatus = FinishReplay(game_, result);
        const int layoutStatus = WriteLayoutIfAsked();
        if (outputStatus) return outputStatus;
        return replayStatus ? replayStatus : layoutStatus;
    }

    int WriteLayoutIfAsked() {
        const std::optional<std::filesystem::path>& file = game_.options().uiLayout;
        std::string error;
        if (!file || WriteUiLayout(*file, error)) return 0;
        std::cerr << "stairrun: " << error << "\n";
        return 1;
    }

    // With --levels the run ends once the bot has played them.
    bool BotFinished() const { return game_.bot() && game_.bot()->Finished(); }

    PreparedGame game_;
};

}  // namespace

int RunApp(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLineResult parsed = ParseCommandLine(args);
    if (!parsed.ok()) {
        std::cerr << "stairrun: " << parsed.error << "\n" << Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << Usage() << std::flush;
        return ReportedOutput("the usage");
    }
    try {
        App app(parsed.options, argc > 0 ? argv[0] : "stairrun");
        return app.Run();
    } catch (const std::exception& e) {
        // A last line of defence, for what fails before the run starts or after it ended.
        std::cerr << "stairrun: stopped by an internal error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace platform

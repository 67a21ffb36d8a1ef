#include "platform/app/app.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/app/bot_hook.h"
#include "platform/app/command_line.h"
#include "platform/app/run_report.h"
#include "platform/app/window.h"
#include "platform/app/window_loop.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/input/scripted_input.h"
#include "platform/store/data_folder.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"

namespace platform {
namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
constexpr int kDefaultHeadlessFrames = 600;  // ten seconds, when nothing says how long
constexpr int kDefaultOffscreenFrames = 120;  // long enough for the scene to settle into its first look
constexpr const char* kDefaultScreenshot = "screenshot.png";

std::filesystem::path DefaultContentDir(const char* argv0) {
    // Installed beside the binary wins over the source tree it was built from.
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::path(argv0).parent_path() / "content";
    if (std::filesystem::exists(beside / "scene.json", ec)) return beside;
    return STAIRRUN_SOURCE_CONTENT_DIR;
}

int FrameBudget(const CommandLine& options, const ScriptedInput* script) {
    if (options.frames) return *options.frames;
    if (options.seconds) return static_cast<int>(std::ceil(*options.seconds / kHeadlessFrameTime - 1e-9));
    if (script && script->LastFrame() >= 0) return script->LastFrame() + 1;
    return kDefaultHeadlessFrames;
}

std::unique_ptr<PreferenceStore> OpenPreferences(const std::filesystem::path& folder) {
    std::string error;
    if (!EnsureFolder(folder, &error)) Log::Error(error);
    return PreferenceStore::Open(folder / kPreferenceFileName);
}

class App {
public:
    explicit App(const CommandLine& options, const char* argv0) : options_(options), argv0_(argv0) {}

    int Run() {
        dataFolder_ = ResolveDataFolder(options_.dataDir);
        prefs_ = OpenPreferences(dataFolder_);
        if (options_.printPrefs) {
            std::cout << FormatEntries(*prefs_) << std::flush;
            return 0;
        }
        Prefs::Install(prefs_.get());
        // Whichever way the run ends, nothing keeps pointing at this run's services.
        struct Uninstall {
            ~Uninstall() {
                Prefs::Install(nullptr);
                UninstallDeviceBackends();
            }
        } uninstall;
        // The level flag stands in for a saved game at that level, written before the scene reads it.
        if (options_.level) prefs_->SetInt("Level", *options_.level);

        InstallLocalDeviceBackends(dataFolder_);
        const uint64_t seed = options_.seed ? *options_.seed : Random::ClockSeed();
        Random::InitState(seed);
        // A seeded run is a replay: the generators the game seeds from the clock follow the seed too.
        if (options_.seed) Random::MakeClockSeedsRepeatable(seed);

        if (!LoadScript()) return 1;
        EngineOptions engineOptions;
        engineOptions.contentDir = options_.contentDir ? *options_.contentDir : DefaultContentDir(argv0_);
        engineOptions.dataDir = dataFolder_;
        engineOptions.screenSize = {static_cast<float>(options_.width), static_cast<float>(options_.height)};
        Engine engine(engineOptions);
        if (script_) engine.SetInputSource(&*script_);
        if (options_.autoplay) {
            bot_ = MakeBot({options_.autoplayLevels});
            if (!bot_) {
                std::cerr << "stairrun: this build has no bot for --autoplay\n";
                return 1;
            }
            engine.SetInputSource(bot_.get());
        }

        std::string error;
        if (!engine.LoadContent(error)) {
            std::cerr << "stairrun: the game's content does not load: " << error << "\n";
            return 1;
        }
        if (!options_.headless) return RunInWindow(engine);
        const int frames = FrameBudget(options_, script_ ? &*script_ : nullptr);
        if (!options_.frames && !options_.seconds && !script_) {
            std::cerr << "stairrun: headless run of " << frames << " frames (use --frames or --seconds)\n";
        }
        return RunHeadless(engine, frames, seed);
    }

private:
    bool LoadScript() {
        if (!options_.inputScript) return true;
        ScriptedInput::Result loaded = ScriptedInput::Load(*options_.inputScript);
        if (!loaded.Ok()) {
            std::cerr << "stairrun: " << loaded.error << "\n";
            return false;
        }
        script_ = std::move(loaded.input);
        return true;
    }

    // With no display the game runs offscreen and leaves a screenshot, so a run on a server
    // still shows what it drew.
    int RunInWindow(Engine& engine) {
        WindowRun run;
        run.width = options_.width;
        run.height = options_.height;
        run.screenshot = options_.screenshot;
        run.offscreen = Window::UseOffscreenWithoutDisplay();
        if (options_.frames || options_.seconds || script_) {
            run.frames = FrameBudget(options_, script_ ? &*script_ : nullptr);
        }
        if (run.offscreen) {
            if (!run.screenshot) run.screenshot = dataFolder_ / kDefaultScreenshot;
            if (!run.frames) run.frames = kDefaultOffscreenFrames;
            std::cerr << "stairrun: no display; running " << *run.frames << " frames offscreen\n";
        }
        return RunWindowed(engine, run);
    }

    int RunHeadless(Engine& engine, int frames, uint64_t seed) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) engine.RunFrame(kHeadlessFrameTime);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Json result = {{"frames", frames},
                       {"seconds", engine.time().time()},
                       {"wall_seconds", wall},
                       {"seed", seed},
                       {"objects", engine.scene().objectCount()},
                       {"scene_loads", engine.sceneLoadCount()}};
        for (const auto& [name, field] : RunReport::fields()) result[name] = field();
        std::cout << "result " << result.dump() << std::endl;
        return 0;
    }

    CommandLine options_;
    const char* argv0_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::optional<ScriptedInput> script_;
    std::unique_ptr<InputSource> bot_;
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
        std::cout << Usage();
        return 0;
    }
    try {
        App app(parsed.options, argc > 0 ? argv[0] : "stairrun");
        return app.Run();
    } catch (const std::exception& e) {
        // A last line of defence: say what went wrong instead of dying with a raw abort.
        std::cerr << "stairrun: stopped by an internal error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace platform

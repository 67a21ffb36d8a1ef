#include "platform/app/prepared_game.h"

#include <iostream>

#include "platform/app/bot_hook.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/store/data_folder.h"
#include "platform/store/prefs.h"

namespace platform {
namespace {

std::unique_ptr<PreferenceStore> OpenPreferences(const std::filesystem::path& folder) {
    std::string error;
    if (!EnsureFolder(folder, &error)) Log::Error(error);
    return PreferenceStore::Open(folder / kPreferenceFileName);
}

}  // namespace

PreparedGame::PreparedGame(CommandLine options, std::filesystem::path contentDir, DeviceInstaller installDevices)
    : options_(std::move(options)), contentDir_(std::move(contentDir)), installDevices_(installDevices) {}

PreparedGame::~PreparedGame() {
    // The engine goes first: its components may still reach the services while they are destroyed.
    engine_.reset();
    // Whichever way the run ends, nothing keeps pointing at this run's services.
    if (installed_) {
        Prefs::Install(nullptr);
        UninstallDeviceBackends();
    }
}

std::optional<int> PreparedGame::Prepare() {
    dataFolder_ = ResolveDataFolder(options_.dataDir);
    prefs_ = OpenPreferences(dataFolder_);
    if (options_.printPrefs) {
        std::cout << FormatEntries(*prefs_) << std::flush;
        return 0;
    }
    Prefs::Install(prefs_.get());
    installed_ = true;
    // The level flag stands in for a saved game at that level, written before the scene reads it.
    if (options_.level) prefs_->SetInt("Level", *options_.level);

    if (options_.verbose) Log::SetMinimumLevel(LogLevel::Debug);
    installDevices_(dataFolder_, options_.headless);
    seed_ = options_.seed ? *options_.seed : Random::ClockSeed();
    Random::InitState(seed_);
    // A seeded run is a replay: the generators the game seeds from the clock follow the seed too.
    if (options_.seed) Random::MakeClockSeedsRepeatable(seed_);

    if (!LoadScript()) return 1;
    EngineOptions engineOptions;
    engineOptions.contentDir = options_.contentDir ? *options_.contentDir : contentDir_;
    engineOptions.dataDir = dataFolder_;
    engineOptions.screenSize = {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    LoadSounds(engineOptions.contentDir);
    engine_ = std::make_unique<Engine>(engineOptions);
    if (!ChooseInputSource()) return 1;

    std::string error;
    if (!engine_->LoadContent(error)) {
        std::cerr << "stairrun: the game's content does not load: " << error << "\n";
        return 1;
    }
    return std::nullopt;
}

// A sound that does not load is missing from the game, which plays on without it.
void PreparedGame::LoadSounds(const std::filesystem::path& contentDir) {
    std::string error;
    if (!Audio::LoadSounds(contentDir / "audio", error)) Log::Error(error);
}

bool PreparedGame::LoadScript() {
    if (!options_.inputScript) return true;
    ScriptedInput::Result loaded = ScriptedInput::Load(*options_.inputScript);
    if (!loaded.Ok()) {
        std::cerr << "stairrun: " << loaded.error << "\n";
        return false;
    }
    script_ = std::move(loaded.input);
    return true;
}

bool PreparedGame::ChooseInputSource() {
    if (script_) engine_->SetInputSource(&*script_);
    if (!options_.autoplay) return true;
    bot_ = MakeBot({options_.autoplayLevels});
    if (!bot_) {
        std::cerr << "stairrun: this build has no bot for --autoplay\n";
        return false;
    }
    engine_->SetInputSource(bot_.get());
    return true;
}

}  // namespace platform

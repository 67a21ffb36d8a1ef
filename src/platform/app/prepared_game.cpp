#include "platform/app/prepared_game.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/app/bot_hook.h"
#include "platform/app/content_hash.h"
#include "platform/app/game_version.h"
#include "platform/app/replay_preferences.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/store/data_folder.h"
#include "platform/store/prefs.h"

namespace platform {
namespace {

std::unique_ptr<PreferenceStore> OpenPreferences(const std::filesystem::path& folder) {
    std::string error;
    if (!EnsureFolder(folder, &error)) Log::Error(error);
    return PreferenceStore::Open(folder / kPreferenceFileName);
}

bool HasSavedValues(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::exists(folder / kPreferenceFileName, ec);
}

// A replay's saved values live in memory, over a store in the replay's own folder.
std::unique_ptr<PreferenceStore> OpenReplayPreferences(const std::filesystem::path& folder,
                                                       const std::vector<StoredEntry>& entries) {
    std::string error;
    if (!EnsureFolder(folder, &error)) Log::Error(error);
    return PreferenceStore::OpenOn(folder / "replay", ReplayPreferences(entries));
}

// Without threads (a page built without them) the content is read where it is needed.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kContentReading = std::launch::deferred;
#else
constexpr std::launch kContentReading = std::launch::async;
#endif

// A new, empty folder in the system's temporary folder, or an empty path (saying why).
std::filesystem::path MakeReplayFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "stairrun-replay-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) return pattern;
    Log::Error("cannot make a folder for the replay's own files in the temporary folder (" + pattern + ")");
    return {};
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
    if (!replayFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(replayFolder_, ec);
    }
}

const std::filesystem::path& PreparedGame::reportFolder() const {
    static const std::filesystem::path temporary = [] {
        std::error_code ec;
        return std::filesystem::temp_directory_path(ec);
    }();
    return replay_.playback() ? temporary : dataFolder_;
}

int ReportedOutput(const char* what) {
    if (std::cout) return 0;
    std::cerr << "stairrun: cannot write " << what << " to standard output\n";
    return 1;
}

std::optional<int> PreparedGame::Prepare() {
    if (const std::optional<int> status = PrepareBeforeContent()) return status;
    return LoadContent();
}

std::optional<int> PreparedGame::PrepareBeforeContent() {
    if (const std::optional<int> status = PrepareSavedData()) return status;
    PrepareDevices();
    return PrepareEngine();
}

std::optional<int> PreparedGame::PrepareSavedData() {
    dataFolder_ = ResolveDataFolder(options_.dataDir);
    const std::filesystem::path contentDir = options_.contentDir ? *options_.contentDir : contentDir_;
    if (!options_.printPrefs) StartReadingContent(contentDir);
    std::string hashError;
    contentHash_ = ContentHash(contentDir, &hashError).value_or("unreadable");
    if (options_.replayFile && !LoadPlayback()) return 1;
    // Listing the saved values of a folder that holds none makes neither the folder nor a store.
    if (options_.printPrefs && !HasSavedValues(dataFolder_)) return ReportedOutput("the saved values");
    // A replay never writes into the player's data folder: what the run would write there (the
    // analytics log, the data store) goes into a folder of the replay's own, removed after it.
    if (replay_.playback()) {
        replayFolder_ = MakeReplayFolder();
        if (replayFolder_.empty()) return 1;
    }
    // A replay's values live in memory, and a listing only reads: neither needs the folder to itself.
    if (!replay_.playback() && !options_.printPrefs && !LockDataFolder()) return 1;
    prefs_ = replay_.playback() ? OpenReplayPreferences(WriteFolder(), replay_.playback()->header.preferences)
                                : OpenPreferences(dataFolder_);
    if (options_.printPrefs) {
        std::cout << FormatEntries(*prefs_) << std::flush;
        return ReportedOutput("the saved values");
    }
    Prefs::Install(prefs_.get());
    installed_ = true;
    // The level flag stands in for a saved game at that level, written before the scene reads it.
    if (options_.level) prefs_->SetInt("Level", *options_.level);

    if (options_.verbose) Log::SetMinimumLevel(LogLevel::Debug);
    return std::nullopt;
}

std::optional<int> PreparedGame::PrepareDevices() {
    installDevices_(WriteFolder(), options_.headless);
    if (options_.reducedMotion) Device::SetReducedMotion(true);  // on top of what the device asked for
    return std::nullopt;
}

std::optional<int> PreparedGame::PrepareEngine() {
    const std::filesystem::path contentDir = options_.contentDir ? *options_.contentDir : contentDir_;
    if (replay_.playback()) {
        seed_ = replay_.playback()->header.seed;
    } else {
        seed_ = options_.seed ? *options_.seed : Random::ClockSeed();
    }
    Random::InitState(seed_);
    // Every run is recorded, so the generators the game seeds from the clock follow the seed
    // too: the seed alone repeats them, and repeated loads still differ.
    Random::MakeClockSeedsRepeatable(seed_);

    if (!LoadScript()) return 1;
    EngineOptions engineOptions;
    engineOptions.contentDir = contentDir;
    engineOptions.dataDir = WriteFolder();
    engineOptions.screenSize = {static_cast<float>(options_.width), static_cast<float>(options_.height)};
    LoadSounds(engineOptions.contentDir);
    engine_ = std::make_unique<Engine>(engineOptions);
    StartRecording();
    if (!ChooseInputSource()) return 1;
    return std::nullopt;
}

const std::filesystem::path& PreparedGame::WriteFolder() const {
    return replay_.playback() ? replayFolder_ : dataFolder_;
}

bool PreparedGame::LockDataFolder() {
    std::string error;
    if (!EnsureFolder(dataFolder_, &error)) return true;  // nothing can be saved there: nothing to guard
    folderLock_ = DataFolderLock::Take(dataFolder_, &error);
    if (!folderLock_) std::cerr << "stairrun: " << error << "\n";
    return folderLock_ != nullptr;
}

void PreparedGame::StartReadingContent(const std::filesystem::path& contentDir) {
    content_ = std::async(kContentReading, [contentDir] {
        ReadContent read;
        read.ok = ReadContentDocuments(contentDir, read.documents, read.error);
        return read;
    });
}

std::optional<int> PreparedGame::ReadContentFiles() {
    if (!content_.valid()) StartReadingContent(options_.contentDir ? *options_.contentDir : contentDir_);
    content_.wait();
    return std::nullopt;
}

std::optional<int> PreparedGame::LoadContent() {
    ReadContentFiles();
    ReadContent read = content_.get();
    if (!read.ok || !engine_->LoadContent(std::move(read.documents), read.error)) {
        std::cerr << "stairrun: the game's content does not load: " << read.error << "\n";
        return 1;
    }
    return std::nullopt;
}

// A sound that does not load is missing from the game, which plays on without it.
void PreparedGame::LoadSounds(const std::filesystem::path& contentDir) {
    std::string error;
    if (!Audio::LoadSounds(contentDir / "audio", error)) Log::Error(error);
}

// A replay brings the seed, the saved values and the screen size of the run it recorded.
bool PreparedGame::LoadPlayback() {
    std::string error;
    std::optional<Replay> replay = ReplaySession::Load(*options_.replayFile, error);
    if (!replay) {
        std::cerr << "stairrun: " << error << "\n";
        return false;
    }
    const std::string mismatch = ReplaySession::Mismatch(replay->header, contentHash_);
    if (!mismatch.empty()) {
        if (!options_.replayAnyway) {
            replayRefusal_ = mismatch;
            std::cerr << "stairrun: " << options_.replayFile->string() << " is not played: " << mismatch
                      << " (--replay-anyway plays it all the same)\n";
            return false;
        }
        std::cerr << "stairrun: playing " << options_.replayFile->string() << " anyway: " << mismatch << "\n";
    }
    options_.width = static_cast<int>(replay->header.screenSize.x);
    options_.height = static_cast<int>(replay->header.screenSize.y);
    replay_.Play(std::move(*replay));
    return true;
}

void PreparedGame::StartRecording() {
    ReplayHeader header;
    header.gameVersion = GameVersion();
    header.contentHash = contentHash_;
    header.seed = seed_;
    header.screenSize = engine_->screenSize();
    header.preferences = SnapshotPreferences(*prefs_);
    replay_.StartRecording(std::move(header));
    engine_->SetFrameTap(&replay_);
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
    if (script_) SetInputSource(*engine_, &*script_);
    if (!options_.autoplay) return true;
    bot_ = MakeBot({options_.autoplayLevels});
    if (!bot_) {
        std::cerr << "stairrun: this build has no bot for --autoplay\n";
        return false;
    }
    SetInputSource(*engine_, bot_.get());
    return true;
}

}  // namespace platform

#pragma once
// The game made ready for its first frame, the same way for every driver: saved data open and
// installed, the level flag written, the device services installed and the sounds loaded,
// the random source seeded, the input source (script, bot or replay) chosen, the recording
// started and the content loaded. The native app then
// runs frames in a window or headless; the page runs them from the browser's frames.
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/command_line.h"
#include "platform/app/replay_session.h"
#include "platform/core/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/store/data_folder.h"
#include "platform/store/preference_store.h"

namespace platform {

class PreparedGame {
public:
    // Installs the platform's device backends, given the data folder; a headless run's sounds
    // go into a recording.
    using DeviceInstaller = void (*)(const std::filesystem::path& dataFolder, bool headless);

    // contentDir: where content comes from unless the command line names a folder.
    PreparedGame(CommandLine options, std::filesystem::path contentDir, DeviceInstaller installDevices);
    // Uninstalls the saved data and device services it installed.
    ~PreparedGame();
    PreparedGame(const PreparedGame&) = delete;
    PreparedGame& operator=(const PreparedGame&) = delete;

    // None when the engine is ready for its first frame; otherwise the status the run ends
    // with: 0 after --prefs printed the saved values, 1 with a message on standard error when
    // the input script or the content does not load, there is no bot for --autoplay, or
    // another copy of the game plays on the same data folder.
    std::optional<int> Prepare();
    // Prepare() in its two halves, for a driver that lets the browser breathe between them:
    // everything but the content, then the content (read, built and put in the scene).
    std::optional<int> PrepareBeforeContent();
    std::optional<int> LoadContent();
    // PrepareBeforeContent in its steps: the saved data (and the replay, the seed's source),
    // the devices, then the sounds and the engine.
    std::optional<int> PrepareSavedData();
    std::optional<int> PrepareDevices();
    std::optional<int> PrepareEngine();
    // The first half of LoadContent: the content files read and parsed (done already where a
    // thread of its own reads them); what went wrong is LoadContent's to say.
    std::optional<int> ReadContentFiles();

    Engine& engine() { return *engine_; }
    const CommandLine& options() const { return options_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    // Where the run's own reports go (a crash report): the data folder, or for a replay the
    // system's temporary folder, since a replay never writes into the player's data folder.
    const std::filesystem::path& reportFolder() const;
    uint64_t seed() const { return seed_; }
    // The run's recording, and the replay it plays back, if any.
    ReplaySession& replay() { return replay_; }
    // The content folder's fingerprint (content_hash.h).
    const std::string& contentHash() const { return contentHash_; }
    // The input script, when --input gave one.
    const ScriptedInput* script() const { return script_ ? &*script_ : nullptr; }
    // The bot, when --autoplay asked for one.
    const InputSource* bot() const { return bot_.get(); }
    // Why the replay was refused (another game version or content), when it was; else empty.
    const std::string& replayRefusal() const { return replayRefusal_; }

private:
    // Where the run writes: the data folder, or a replay's own folder.
    const std::filesystem::path& WriteFolder() const;
    bool LockDataFolder();
    bool LoadScript();
    bool LoadPlayback();
    void StartRecording();
    bool ChooseInputSource();
    void LoadSounds(const std::filesystem::path& contentDir);
    void StartReadingContent(const std::filesystem::path& contentDir);

    // The content files as read and parsed, or why they could not be.
    struct ReadContent {
        ContentDocuments documents;
        std::string error;
        bool ok = false;
    };

    CommandLine options_;
    std::filesystem::path contentDir_;
    DeviceInstaller installDevices_;
    std::filesystem::path dataFolder_;
    std::filesystem::path replayFolder_;  // a replay's own files; removed with the game
    // Held while the game plays on the folder; declared first, so it goes last.
    std::unique_ptr<DataFolderLock> folderLock_;
    std::unique_ptr<PreferenceStore> prefs_;
    bool installed_ = false;
    uint64_t seed_ = 0;
    std::string contentHash_;
    std::string replayRefusal_;
    // Declared before the engine, which points at it.
    ReplaySession replay_;
    std::optional<ScriptedInput> script_;
    std::unique_ptr<InputSource> bot_;
    std::unique_ptr<Engine> engine_;
    // Read beside the rest of the set-up: on a thread where there are threads, so parsing
    // goes on while the saved data's first write waits for the disk.
    std::future<ReadContent> content_;
};

// 0 when everything written to standard output so far got there; else 1, after saying on
// standard error that `what` was lost (a full disk, a closed pipe).
int ReportedOutput(const char* what);

}  // namespace platform

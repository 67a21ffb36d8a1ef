#pragma once
// Every run records itself, and a run can be a replay. The session sits on the engine as its
// frame tap: it keeps each frame's frame time and input (so --record can save them and a
// crash report can carry the run so far), and when playing a replay back it hands each frame
// the recorded frame time and input instead of the live ones.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/replay_file.h"
#include "platform/core/engine.h"

namespace platform {

class PreferenceStore;

// Every saved value with its type, read back as the game would read it.
std::vector<StoredEntry> SnapshotPreferences(const PreferenceStore& store);

// The fields of a result line that differ between a recorded and a replayed run, each as
// "name: recorded X, replayed Y". Wall time differs by nature, and the bot's level list
// comes from a bot that a replay does not run: neither counts. Sounds count only when both
// runs counted them (a window plays them instead).
std::vector<std::string> ResultDifferences(const nlohmann::json& recorded, const nlohmann::json& replayed);

class ReplaySession final : public FrameTap {
public:
    // Reads the replay to play back. None, with a message naming the file and what is
    // wrong, when it cannot be read or is damaged.
    static std::optional<Replay> Load(const std::filesystem::path& file, std::string& error);
    // Why a replay should not be played against this game and content: both versions named.
    // Empty when they match.
    static std::string Mismatch(const ReplayHeader& header, const std::string& contentHash);

    // Plays `replay` back: its frames replace the live frame times and input until they run out.
    void Play(Replay replay) { playback_ = std::move(replay); }
    const Replay* playback() const { return playback_ ? &*playback_ : nullptr; }
    // Frames of the replay being played; 0 when none.
    int playbackFrames() const { return playback_ ? static_cast<int>(playback_->frames.size()) : 0; }

    // Starts keeping the run. `screenSize` is the engine's when the content loads.
    void StartRecording(ReplayHeader header);
    bool recording() const { return encoder_.has_value(); }
    // Called once, as the frame after the replay's last one starts: the replay has played out.
    // A page goes on live from there, so it checks the result then.
    void SetPlaybackEnded(std::function<void()> hook) { playbackEnded_ = std::move(hook); }
    // Called after each frame's input is kept (the crash test's trigger hangs here).
    void SetAfterFrameInput(std::function<void(int frame)> hook) { afterFrameInput_ = std::move(hook); }

    float FrameTime(int frame, float measured) override;
    void FrameInput(int frame, float deltaTime, Engine& engine) override;

    // The run so far as a replay file; with a result, as a run that ended with it.
    std::string Bytes(const std::optional<std::string>& resultJson = std::nullopt) const;
    // For a crash report written where nothing may be allocated: the header and the frames
    // as they stand. Both stay valid while recording.
    const std::string& headerBytes() const { return header_; }
    const std::string& frameBytes() const;
    int recordedFrames() const { return encoder_ ? encoder_->frames() : 0; }

private:
    std::optional<Replay> playback_;
    std::string header_;
    std::optional<ReplayFrameEncoder> encoder_;
    std::function<void(int)> afterFrameInput_;
    std::function<void()> playbackEnded_;
};

}  // namespace platform

/*
 * Feeds recorded frames into a running engine and keeps what each frame was given. For every
 * frame, FrameTime chooses the time and FrameInput the input and screen size, taking the recorded
 * ones while the frame index is below the replay's frame count and the live ones after that.
 * Playback and recording are independent: either, both or neither can be on, and without
 * StartRecording no frames are kept.
 */
#include "platform/app/replay_session.h"

#include <fstream>
#include <iterator>

#include "platform/app/game_version.h"
#include "platform/audio/audio.h"
#include "platform/device/device.h"
#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/input/input_module.h"
#include "platform/store/preference_store.h"

namespace platform {
namespace {

// Room for about ten minutes of play before the buffer first moves.
constexpr size_t kInitialFrameBytes = 64u << 10;

// The sounds are counted by the recording output of headless runs only: a run recorded in a
// window played them through its speakers and reports none.
const std::vector<std::string> kFieldsThatMayDiffer = {"wall_seconds", "levels", "sounds"};

bool MayDiffer(const std::string& field) {
    for (const std::string& name : kFieldsThatMayDiffer) {
        if (name == field) return true;
    }
    return false;
}

}  // namespace

std::vector<StoredEntry> SnapshotPreferences(const PreferenceStore& store) {
    std::vector<StoredEntry> entries;
    for (const PreferenceStore::Entry& entry : store.Entries()) {
        switch (entry.type) {
            // Numbers are widened to the types a replay stores; a float comes back unchanged from
            // a double.
            case PreferenceStore::Type::Int: entries.push_back({entry.key, static_cast<int64_t>(store.GetInt(entry.key))}); break;
            case PreferenceStore::Type::Float:
                entries.push_back({entry.key, static_cast<double>(store.GetFloat(entry.key))});
                break;
            case PreferenceStore::Type::String: entries.push_back({entry.key, store.GetString(entry.key)}); break;
        }
    }
    return entries;
}

std::vector<std::string> ResultDifferences(const nlohmann::json& recorded, const nlohmann::json& replayed) {
    std::vector<std::string> differences;
    auto compare = [&](const std::string& name, const nlohmann::json* was, const nlohmann::json* is) {
        if (MayDiffer(name)) return;
        // A window plays its sounds instead of counting them: only two counts compare.
        if (name == "sounds" && (!was || !is || was->empty() || is->empty())) return;
        // A null side is a field that run lacks. Comparing the dumped text is stricter than
        // comparing JSON values: 1 and 1.0 count as different.
        const std::string before = was ? was->dump() : "nothing";
        const std::string after = is ? is->dump() : "nothing";
        if (before != after) differences.push_back(name + ": recorded " + before + ", replayed " + after);
    };
    for (const auto& [name, value] : recorded.items()) {
        compare(name, &value, replayed.contains(name) ? &replayed[name] : nullptr);
    }
    // The second pass takes only names the first could not see, so no field is reported twice.
    for (const auto& [name, value] : replayed.items()) {
        if (!recorded.contains(name)) compare(name, nullptr, &value);
    }
    return differences;
}

std::optional<Replay> ReplaySession::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // What file_size does for a directory depends on the platform, hence the separate test.
    if (ec || std::filesystem::is_directory(file, ec)) {
        error = file.string() + ": cannot read the replay";
        return std::nullopt;
    }
    // Checked before the read below, which loads the whole file into one string.
    if (size > kMaxReplayBytes) {
        error = Concat(file.string(), ": ", size, " bytes is more than a replay can be (", kMaxReplayBytes, ")");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        error = file.string() + ": cannot read the replay";
        return std::nullopt;
    }
    ReplayParse parsed = ParseReplay(bytes);
    if (!parsed.replay) {
        error = file.string() + ": " + parsed.error;
        return std::nullopt;
    }
    return std::move(parsed.replay);
}

// Both checks run, so a replay that differs in version and in content gets both reasons, joined by
// "; ".
std::string ReplaySession::Mismatch(const ReplayHeader& header, const std::string& contentHash) {
    std::string why;
    if (header.gameVersion != GameVersion()) {
        why = "it was recorded by game version " + ClippedText(header.gameVersion) + ", this is " + GameVersion();
    }
    if (header.contentHash != contentHash) {
        if (!why.empty()) why += "; ";
        why += "it was recorded with content " + ClippedText(header.contentHash) + ", this content is " + contentHash;
    }
    return why;
}

// The header is encoded once, here, so its values must be final by now. Calling this again starts
// a new encoder and drops the frames kept so far.
void ReplaySession::StartRecording(ReplayHeader header) {
    header_ = EncodeReplayHeader(header);
    encoder_.emplace(header.screenSize);
    encoder_->Reserve(kInitialFrameBytes);
}

// With 300 recorded frames, frames 0 to 299 get their recorded times, frame 300 runs the ended
// hook and gets the measured time, and later frames just get the measured time.
float ReplaySession::FrameTime(int frame, float measured) {
    if (frame < playbackFrames()) {
        // A lost focus pauses the game; it must come, as it did, before the frame's time is taken.
        Device::SetWindowFocus(playback_->frames[frame].focused);
        return playback_->frames[frame].frameTime;
    }
    if (playback_ && frame == playbackFrames() && playbackEnded_) {
        // The hook is moved out and cleared before it runs, so it cannot fire twice, and a new
        // hook set from inside it is not wiped.
        const std::function<void()> ended = std::move(playbackEnded_);
        playbackEnded_ = nullptr;
        ended();
    }
    return measured;
}

// The recorded input and size are put in place before the append, so recording a played-back run
// keeps what the replay supplied, not what the live devices sent.
void ReplaySession::FrameInput(int frame, float deltaTime, Engine& engine) {
    if (frame < playbackFrames()) {
        const ReplayFrame& recorded = playback_->frames[frame];
        InputOf(engine).ReplacePending(recorded.events);
        engine.SetScreenSize(recorded.screenSize);
    }
    if (encoder_) encoder_->Append(deltaTime, engine.screenSize(), InputOf(engine).pending(), Audio::focused());
    // Runs last, so the hook finds this frame already in the recording.
    if (afterFrameInput_) afterFrameInput_(frame);
}

// The end record is written by a throwaway encoder, leaving the real one open: asking at frame 100
// and again at frame 200 gives two complete files while the run goes on. Without a recording the
// result is empty, even when a result text is passed.
std::string ReplaySession::Bytes(const std::optional<std::string>& resultJson) const {
    if (!encoder_) return {};
    std::string bytes = header_ + encoder_->bytes();
    if (resultJson) {
        ReplayFrameEncoder end(Vector2(0, 0));
        end.AppendEnd(*resultJson);
        bytes += end.bytes();
    }
    return bytes;
}

const std::string& ReplaySession::frameBytes() const {
    // The function returns a reference, so the case without a recording needs a string that
    // outlives the call.
    static const std::string none;
    return encoder_ ? encoder_->bytes() : none;
}

}  // namespace platform

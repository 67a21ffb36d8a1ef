/*
 * Turns a replay into terminal output and exit codes. At the end of a run its result JSON is
 * appended to the session's kept bytes when recording, and compared with the replay's own result
 * when playing back; one run can do both. Status messages go to standard error, so standard output
 * carries only the dump.
 */
#include "platform/app/replay_io.h"

#include <iostream>

#include "platform/app/frame_clock.h"
#include "platform/core/atomic_write.h"
#include "platform/core/log.h"

namespace platform {

int PrintReplay(const std::filesystem::path& file) {
    std::string error;
    const std::optional<Replay> replay = ReplaySession::Load(file, error);
    if (!replay) {
        std::cerr << "stairrun: " << error << "\n";
        return 1;
    }
    std::cout << DumpReplay(*replay) << std::flush;
    return 0;
}

namespace {

// The result goes in as the closing record, which marks the saved file as a run that ended
// normally.
int SaveRecording(const ReplaySession& session, const std::filesystem::path& file, const nlohmann::json& result) {
    const std::string bytes = session.Bytes(result.dump());
    std::string error;
    if (!WriteFileAtomically(file, bytes, &error)) {
        std::cerr << "stairrun: the replay is not saved: " << error << "\n";
        return 1;
    }
    std::cerr << "stairrun: replay of " << session.recordedFrames() << " frames (" << bytes.size() << " bytes) written to "
              << file.string() << "\n";
    return 0;
}

// Only a full playthrough is judged. A replay without a result, or one stopped after 200 of 600
// frames, returns 0 because nothing is comparable, not because it matched.
int CompareWithRecording(const Replay& replay, int framesRun, const nlohmann::json& result) {
    if (!replay.result) {
        std::cerr << "stairrun: the replay has no result to compare with (its run did not end normally); played "
                  << framesRun << " of its frames\n";
        return 0;
    }
    if (framesRun != static_cast<int>(replay.frames.size())) {
        std::cerr << "stairrun: played " << framesRun << " of the replay's " << replay.frames.size()
                  << " frames; its result is for all of them\n";
        return 0;
    }
    // The false argument makes malformed text come back as a discarded value instead of an
    // exception.
    const nlohmann::json recorded = nlohmann::json::parse(*replay.result, nullptr, false);
    if (recorded.is_discarded()) {
        std::cerr << "stairrun: the replay's recorded result is not JSON: " << *replay.result << "\n";
        return 1;
    }
    const std::vector<std::string> differences = ResultDifferences(recorded, result);
    if (differences.empty()) {
        std::cerr << "stairrun: the replay ends as the recorded run did\n";
        return 0;
    }
    std::cerr << "stairrun: the replay ends differently from the recorded run:\n";
    for (const std::string& difference : differences) std::cerr << "  " << difference << "\n";
    return 1;
}

}  // namespace

int FinishReplay(PreparedGame& game, const nlohmann::json& result) {
    int status = 0;
    if (game.options().recordFile) status = SaveRecording(game.replay(), *game.options().recordFile, result);
    if (const Replay* replay = game.replay().playback()) {
        const int framesRun = result.value("frames", 0);
        // Taking the larger status keeps a failed save's 1 when the comparison returns 0.
        status = std::max(status, CompareWithRecording(*replay, framesRun, result));
    }
    return status;
}

std::function<double(int frame)> RecordedPace(const Replay& replay) {
    // The replay is captured by reference, so it must outlive the returned function.
    return [&replay](int frame) -> double {
        if (frame < 0 || frame >= static_cast<int>(replay.frames.size())) return kFixedFrameTime;
        return replay.frames[frame].frameTime;
    };
}

}  // namespace platform

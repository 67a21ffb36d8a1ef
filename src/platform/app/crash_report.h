#pragma once
// When the game dies (a crash signal, or an error nothing handled) it leaves two files in the
// data folder: the replay of the run so far ("crash-<time>-<pid>.replay") and a short report
// beside it (".txt": the game version, the signal or message, the frames recorded and the last
// log lines), and names the report on standard error. Playing the replay back repeats the
// run up to the failure.
//
// For the tests, STAIRRUN_TEST_FAIL=FRAME:KIND (KIND: segv, abort or throw) makes the game
// fail on purpose once frame FRAME's input is recorded. Not a player's option: only tests
// set it.
#include <filesystem>
#include <string>

#include "platform/app/replay_session.h"
#include "platform/core/log.h"

namespace platform {

class CrashReport {
public:
    // Watches for crash signals and keeps the last log lines while it lives; one at a time.
    CrashReport(ReplaySession& session, const std::filesystem::path& dataFolder);
    ~CrashReport();
    CrashReport(const CrashReport&) = delete;
    CrashReport& operator=(const CrashReport&) = delete;

    // Writes the report of a failure the game caught, saying `message`, and names it on
    // standard error. False when the files could not be written (also said there).
    bool Write(const std::string& message);

    const std::filesystem::path& reportFile() const { return reportFile_; }
    const std::filesystem::path& replayFile() const { return replayFile_; }

private:
    ReplaySession& session_;
    std::filesystem::path reportFile_;
    std::filesystem::path replayFile_;
    LogSink previousSink_;
};

}  // namespace platform

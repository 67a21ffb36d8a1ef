#include "platform/app/replay_page.h"

#include <cstdlib>
#include <memory>

#include <emscripten.h>

#include "platform/app/crash_report.h"
#include "platform/app/run_result.h"

extern "C" {
// replay_page_web.js: fetches url into the page's file system at path; null on success, else
// a message (malloc'd: the caller frees it).
char* stairrun_fetch_into_file(const char* url, const char* path);
// Publishes window.stairrun.replay() and replayResult() and listens for uncaught errors;
// downloadName: the file name ?record offers, or empty for none.
void stairrun_replay_install(const char* downloadName);
// Offers bytes for download under name, and prints text on the console as an error.
void stairrun_offer_crash(const unsigned char* replay, int replaySize, const char* replayName, const char* report,
                          const char* reportName);
}

namespace platform {
namespace {

constexpr const char* kFetchedReplay = "/replay/played.replay";

struct PageReplay {
    PreparedGame* game = nullptr;
    std::unique_ptr<CrashReport> crash;
    std::string bytes;   // the last replay() asked for
    std::string result;  // replayResult(): "null" until the replay played out
    bool reported = false;
};
PageReplay page;

std::string ReadText(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    if (!in) return "";
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    std::fclose(in);
    return text;
}

// The replay's outcome against the recorded run, as the native --replay tells it.
void CheckPlayback() {
    const Replay* replay = page.game->replay().playback();
    const nlohmann::json result = RunResult(page.game->engine(), page.game->seed(), 0);
    nlohmann::json outcome = {{"frames", page.game->replay().playbackFrames()}, {"result", result}};
    if (replay && replay->result) {
        const nlohmann::json recorded = nlohmann::json::parse(*replay->result, nullptr, false);
        const std::vector<std::string> differences = ResultDifferences(recorded, result);
        outcome["recorded"] = recorded;
        outcome["differences"] = differences;
        outcome["matches"] = differences.empty();
    } else {
        outcome["matches"] = nullptr;  // the recorded run did not end normally: nothing to compare
    }
    page.result = outcome.dump();
}

}  // namespace

bool FetchPageReplay(CommandLine& options, std::string& error) {
    if (!options.replayFile) return true;
    const std::string url = options.replayFile->string();
    char* failure = stairrun_fetch_into_file(url.c_str(), kFetchedReplay);
    if (failure) {
        error = failure;
        std::free(failure);
        return false;
    }
    options.replayFile = kFetchedReplay;
    return true;
}

void InstallPageReplay(PreparedGame& game) {
    page.game = &game;
    page.result = "null";
    if (game.replay().playback()) game.replay().SetPlaybackEnded(&CheckPlayback);
    const std::string download = game.options().recordFile ? game.options().recordFile->filename().string() : "";
    // Reads the tests' hidden failure trigger (globalThis.stairrunTestFail) before the crash
    // report arms it.
    stairrun_replay_install(download.c_str());
    page.crash = std::make_unique<CrashReport>(game.replay(), game.dataFolder());
}

void ReportPageFailure(const std::string& message) {
    if (!page.crash || page.reported) return;
    page.reported = true;
    page.crash->Write(message);
    const std::string report = ReadText(page.crash->reportFile());
    const std::string replay = page.game->replay().Bytes();
    stairrun_offer_crash(reinterpret_cast<const unsigned char*>(replay.data()), static_cast<int>(replay.size()),
                         page.crash->replayFile().filename().string().c_str(), report.c_str(),
                         page.crash->reportFile().filename().string().c_str());
}

}  // namespace platform

// window.stairrun.replay(): the run so far, ending with its result as it stands. The bytes
// stay valid until the next call; stairrun_replay_size() is their count.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_replay_bytes() {
    using namespace platform;
    if (!page.game) return nullptr;
    page.bytes = page.game->replay().Bytes(RunResult(page.game->engine(), page.game->seed(), 0).dump());
    return page.bytes.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int stairrun_replay_size() { return static_cast<int>(platform::page.bytes.size()); }

// window.stairrun.replayResult(): JSON text, "null" while the replay has not played out.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_replay_result() { return platform::page.result.c_str(); }

// The page's listener for errors nothing caught.
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_page_uncaught(const char* message) {
    platform::ReportPageFailure(std::string("uncaught error on the page: ") + message);
}

// The tests' hidden trigger, as the native STAIRRUN_TEST_FAIL.
extern "C" EMSCRIPTEN_KEEPALIVE void stairrun_set_test_failure(const char* value) {
    setenv("STAIRRUN_TEST_FAIL", value, 1);
}

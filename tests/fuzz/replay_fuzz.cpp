// Recordings (--replay FILE, the page's ?replay=URL, a crash report's replay): any bytes are
// either refused with one message that names the file and the byte, or played, with the
// recorded seed, saved values, screen size, frame times and input, through the whole game.
// A played run's clocks and the runner's place stay finite.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/app/prepared_game.h"
#include "platform/app/replay_session.h"
#include "platform/app/run_result.h"
#include "platform/device/device.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxErrorLength = 512;
// Frames played per input: long enough to start a run and take a few steps, short enough to
// try many recordings.
constexpr int kPlayedFrames = 90;

void InstallHeadlessDevices(const fs::path& dataFolder, bool) {
    platform::InstallLocalDeviceBackends(dataFolder, platform::AudioOutput::Recording);
}

void CheckRefusal(const std::string& error, const fs::path& file) {
    if (error.empty()) fuzz::Broken("refused without a message");
    if (error.rfind(file.string() + ":", 0) != 0) fuzz::Broken("error without the file name: " + error.substr(0, 200));
    if (error.size() > kMaxErrorLength) fuzz::Broken("an error of " + std::to_string(error.size()) + " characters");
}

void CheckFinite(const nlohmann::json& value, const std::string& path) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) fuzz::Broken(path + " is not finite");
    if (value.is_object()) {
        for (const auto& [name, item] : value.items()) CheckFinite(item, path + "." + name);
    }
}

void Play(const fs::path& file, const fs::path& dataFolder) {
    platform::CommandLine options;
    options.headless = true;
    options.replayFile = file;
    options.replayAnyway = true;  // a mutated recording names another commit and content
    options.dataDir = dataFolder;
    platform::PreparedGame game(options, STAIRRUN_SOURCE_CONTENT_DIR, InstallHeadlessDevices);
    if (game.Prepare()) return;  // content that does not load is another target's
    platform::Engine& engine = game.engine();
    const int frames = std::min(kPlayedFrames, game.replay().playbackFrames());
    for (int i = 0; i < frames; ++i) engine.RunFrame(1.0f / 60);
    CheckFinite(platform::RunResult(engine, game.seed(), 0), "result");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MuteLogs();
    const fs::path& folder = fuzz::FreshScratchFolder();
    const fs::path file = folder / "fuzz.replay";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    const std::optional<platform::Replay> replay = platform::ReplaySession::Load(file, error);
    if (replay.has_value() == !error.empty()) fuzz::Broken("both or neither of a replay and an error");
    if (!replay) return CheckRefusal(error, file), 0;
    Play(file, folder / "data");
    return 0;
}

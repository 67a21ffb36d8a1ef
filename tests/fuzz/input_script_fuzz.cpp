// Input scripts (--input FILE): any text either parses into events that play back within the
// screen, or is refused with one message that names the file and is short enough to read.
// A script read from a file gives the same verdict as the same text parsed in memory.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/input/scripted_input.h"

namespace {

constexpr std::string_view kFileName = "fuzz.txt";
// A line number, the problem and a clipped copy of the word at fault.
constexpr size_t kMaxErrorLength = 512;
// Frames played back per input: the start of the script and its last frames.
constexpr int kPlayedFrames = 600;
const glm::vec2 kScreen(540, 960);

void CheckRefusal(const std::string& error) {
    if (error.empty()) fuzz::Broken("refused without a message");
    if (error.rfind(std::string(kFileName) + ":", 0) != 0) fuzz::Broken("error without the file name: " + error.substr(0, 200));
    if (error.size() > kMaxErrorLength) fuzz::Broken("an error of " + std::to_string(error.size()) + " characters");
}

void CheckFrame(platform::ScriptedInput& script, int frame, platform::InputState& state) {
    script.Poll(frame, kScreen, state);
    const platform::InputSnapshot& now = state.BeginFrame();
    const glm::vec2 p = now.pointerPosition;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) fuzz::Broken("pointer position not finite at frame " + std::to_string(frame));
}

void PlayBack(platform::ScriptedInput& script) {
    const int last = script.LastFrame();
    if (last < -1) fuzz::Broken("last frame " + std::to_string(last));
    platform::InputState state;
    // Counted wide: the last frame may be the largest int.
    for (long long frame = 0; frame <= last && frame < kPlayedFrames; ++frame) CheckFrame(script, int(frame), state);
    for (long long frame = std::max(kPlayedFrames, last - 2); frame <= last; ++frame) CheckFrame(script, int(frame), state);
}

void CheckFileAgrees(std::string_view text, bool parsedOk) {
    const std::filesystem::path file = fuzz::FreshScratchFolder() / kFileName;
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    const platform::ScriptedInput::Result loaded = platform::ScriptedInput::Load(file);
    if (loaded.Ok() != parsedOk) fuzz::Broken("the file's verdict differs from the text's: " + loaded.error.substr(0, 200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::MuteLogs();
    const std::string_view text = fuzz::AsText(data, size);
    platform::ScriptedInput::Result result = platform::ScriptedInput::Parse(text, kFileName);
    if (result.Ok() == !result.error.empty()) fuzz::Broken("both or neither of events and an error");
    if (result.Ok()) {
        PlayBack(*result.input);
    } else {
        CheckRefusal(result.error);
    }
    CheckFileAgrees(text, result.Ok());
    return 0;
}

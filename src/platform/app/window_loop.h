#pragma once
// The game in a window: SDL events into the engine's input, one engine frame per picture,
// drawn by the GL renderer, capped at the game's target frame rate.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace platform {

struct WindowRun {
    int width = 540, height = 960;  // [Units: points]
    // Stop after this many frames; none: until the window is closed.
    std::optional<int> frames;
    std::optional<std::filesystem::path> screenshot;
    // The UI elements' screen rectangles, written beside the screenshot when the run ends.
    std::optional<std::filesystem::path> uiLayout;
    // Offscreen (no display): frames of a fixed 1/60 s as fast as they come, as headless runs.
    bool offscreen = false;
    // The bot driving the run, if any: the run ends once it has finished.
    const InputSource* bot = nullptr;
    uint64_t seed = 0;  // for the result line
    // When the process began its work: the first frame's presentation is timed from here.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // How long frame N should last on the clock (a replay's own pace); none: the game's target
    // frame rate. [Units: s]
    std::function<double(int frame)> pace;
};

// Ends, once a window was open, by printing the result line of a headless run, with the frame
// times since the first frame ("frame_ms") and when that frame was presented
// ("first_frame_seconds", from the start of the process). Returns the process exit status: 0,
// or 1 when no window or renderer could be made or the screenshot could not be written (with a
// message on standard error).
int RunWindowed(Engine& engine, const WindowRun& run);

}  // namespace platform

#pragma once
// The game's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct CommandLine {
    bool help = false;
    bool headless = false;
    bool printPrefs = false;
    // Debug log lines too: a desktop's haptics, which it has no motor to play, among them.
    bool verbose = false;
    // No shakes or kicks of the view, for a player who asked for less motion.
    bool reducedMotion = false;
    bool autoplay = false;
    int autoplayLevels = 0;  // with --autoplay: stop after this many completed levels (0: never)
    std::optional<int> frames;
    std::optional<double> seconds;
    std::optional<std::filesystem::path> inputScript;
    std::optional<uint64_t> seed;
    std::optional<int> level;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> contentDir;
    // A PNG of the last frame, written when the run ends (after --frames or --seconds).
    std::optional<std::filesystem::path> screenshot;
    // The visible UI elements' screen rectangles as JSON, written when the run ends (ui_layout.h).
    std::optional<std::filesystem::path> uiLayout;
    // Save the run as a replay when it ends.
    std::optional<std::filesystem::path> recordFile;
    // Play a recorded run back: its frame times, input, seed, saved values and size.
    std::optional<std::filesystem::path> replayFile;
    // Play it even when it was recorded by another game version or with other content.
    bool replayAnyway = false;
    // Print a replay as text and exit.
    std::optional<std::filesystem::path> dumpReplayFile;
    int width = 540;  // [Units: pixels]
    int height = 960;
};

struct CommandLineResult {
    CommandLine options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace platform

#include "platform/app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/bounded_read.h"

namespace platform {
namespace {

bool ParseInteger(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

bool ParseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool ParsePositiveSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > 86400) return false;
    out = value;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!ParseInteger(text.substr(0, x), 16, 16384, w) || !ParseInteger(text.substr(x + 1), 16, 16384, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A replay brings its own input, seed, saved values and screen size.
std::string ReplayConflict(const CommandLine& o) {
    const char* other = o.autoplay ? "--autoplay" : o.inputScript ? "--input" : o.seed ? "--seed" : o.level ? "--level" : nullptr;
    if (other) return std::string("give --replay or ") + other + ", not both: the replay brings its own";
    return "";
}

}  // namespace

const char* Usage() {
    return "usage: stairrun [options]\n"
           "  --headless          run without a window (scripted input, fixed 1/60 s frames)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --input FILE        scripted pointer and keys (lines: FRAME down X Y | move X Y | up | key R)\n"
           "  --autoplay          a bot taps to start, then holds and steers, level after level\n"
           "  --levels N          with --autoplay: the bot stops after completing N levels\n"
           "  --seed N            seed the shared random source (default: from the clock)\n"
           "  --level N           set the saved level before the first scene loads\n"
           "  --size WxH          window size (default 540x960, portrait)\n"
           "  --screenshot FILE   write a PNG of the last frame, then exit (with --frames or --seconds;\n"
           "                      with no display the game runs offscreen)\n"
           "  --ui-layout FILE    write the visible UI elements' screen rectangles as JSON when the run ends\n"
           "  --data-dir DIR      where saved data lives (default $XDG_DATA_HOME/stairrun)\n"
           "  --content DIR       the content folder to load\n"
           "  --record FILE       save the run as a replay when it ends\n"
           "  --replay FILE       play a replay back (headless, or in a window at its pace) and\n"
           "                      say whether it ends as the recorded run did\n"
           "  --replay-anyway     play a replay of another game version or content\n"
           "  --replay-dump FILE  print a replay as text and exit\n"
           "  --prefs             print the saved values, one Key=value a line, and exit\n"
           "  --verbose           also log debug lines (a desktop shows its haptics as these)\n"
           "  --reduced-motion    no shakes or kicks of the view\n"
           "  --help              this text\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    CommandLine& o = result.options;
    for (size_t i = 0; i < args.size() && result.ok(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--levels") {
            long long levels = 0;
            if (value(text) && !ParseInteger(text, 1, 1000000, levels)) {
                result.error = "--levels needs a number of levels from 1 to 1000000, got '" + ClippedText(text) + "'";
            }
            o.autoplayLevels = static_cast<int>(levels);
        } else if (flag == "--prefs") {
            o.printPrefs = true;
        } else if (flag == "--verbose") {
            o.verbose = true;
        } else if (flag == "--reduced-motion") {
            o.reducedMotion = true;
        } else if (flag == "--frames") {
            long long n = 0;
            if (value(text) && !ParseInteger(text, 1, std::numeric_limits<int>::max(), n)) {
                result.error = "--frames needs a whole number of frames, 1 or more, got '" + ClippedText(text) + "'";
            }
            o.frames = static_cast<int>(n);
        } else if (flag == "--seconds") {
            double s = 0;
            if (value(text) && !ParsePositiveSeconds(text, s)) {
                result.error = "--seconds needs a number of seconds above 0, got '" + ClippedText(text) + "'";
            }
            o.seconds = s;
        } else if (flag == "--input") {
            if (value(text)) o.inputScript = text;
        } else if (flag == "--seed") {
            uint64_t seed = 0;
            if (value(text) && !ParseUnsigned(text, seed)) {
                result.error = "--seed needs a non-negative whole number, got '" + ClippedText(text) + "'";
            }
            o.seed = seed;
        } else if (flag == "--level") {
            long long level = 0;
            if (value(text) && !ParseInteger(text, 1, 1000000, level)) {
                result.error = "--level needs a level number from 1 to 1000000, got '" + ClippedText(text) + "'";
            }
            o.level = static_cast<int>(level);
        } else if (flag == "--size") {
            if (value(text) && !ParseSize(text, o.width, o.height)) {
                result.error = "--size needs WIDTHxHEIGHT in pixels (16 to 16384), got '" + ClippedText(text) + "'";
            }
        } else if (flag == "--data-dir") {
            if (value(text)) o.dataDir = text;
        } else if (flag == "--content") {
            if (value(text)) o.contentDir = text;
        } else if (flag == "--screenshot") {
            if (value(text)) o.screenshot = text;
        } else if (flag == "--ui-layout") {
            if (value(text)) o.uiLayout = text;
        } else if (flag == "--record") {
            if (value(text)) o.recordFile = text;
        } else if (flag == "--replay") {
            if (value(text)) o.replayFile = text;
        } else if (flag == "--replay-anyway") {
            o.replayAnyway = true;
        } else if (flag == "--replay-dump") {
            if (value(text)) o.dumpReplayFile = text;
        } else {
            result.error = "unknown option '" + ClippedText(flag) + "'";
        }
    }
    if (result.ok() && o.frames && o.seconds) result.error = "give --frames or --seconds, not both";
    if (result.ok() && o.autoplay && o.inputScript) result.error = "give --autoplay or --input, not both";
    if (result.ok() && o.autoplayLevels && !o.autoplay) result.error = "--levels is for --autoplay";
    if (result.ok() && o.headless && o.screenshot) result.error = "--screenshot needs a picture: drop --headless";
    if (result.ok() && o.replayFile) result.error = ReplayConflict(o);
    if (result.ok() && o.replayAnyway && !o.replayFile) result.error = "--replay-anyway is for --replay";
    // The message quotes what was given, which may be megabytes long.
    if (!result.ok()) result.error = ClippedText(result.error, 300);
    return result;
}

}  // namespace platform

/*
 * Turns the program's arguments into a CommandLine and writes the usage text, both from one table,
 * kFlags. ParseCommandLine walks the arguments from left to right, looks each one up in the table
 * and passes its value to that row's function, which stores it or returns the rest of an error
 * sentence. Rules between two flags are checked after the walk, so they hold whatever order the
 * flags came in. The first problem ends the parse and is the one reported.
 */
#include "platform/app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <limits>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {
namespace {

// As long as the longest run there is, a day. [Units: s]
constexpr int kLongestRunSeconds = kLongestRunFrames / 60;

// strtoll sets errno on overflow but never clears it, so it is reset first. The check of `*end`
// refuses both trailing text ("12x") and text without digits, where `end` stays at the start.
// `out` is written only on success.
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
    // strtoull accepts a minus sign and wraps the number: "-1" would come back as
    // 18446744073709551615 with no error. A leading sign is therefore refused before the
    // conversion.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

// Takes whatever strtod reads, so "0.5" and "1e3" both pass. No errno check is needed: an overflow
// gives infinity, which isfinite refuses together with the words "inf" and "nan".
bool ParsePositiveSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > kLongestRunSeconds) return false;
    out = value;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x', so "540x960x2" leaves "960x2" for the height and ParseInteger
    // refuses it. Width and height are assigned only once both halves have passed, so a bad size
    // leaves the earlier one whole.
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
    // Names only the first conflict in this order: with both --input and --seed given, the message
    // speaks of --input.
    const char* other = o.autoplay ? "--autoplay" : o.inputScript ? "--input" : o.seed ? "--seed" : o.level ? "--level" : nullptr;
    if (other) return std::string("give --replay or ") + other + ", not both: the replay brings its own";
    return "";
}

// What a flag does with its value: empty when it took it, else what is wrong with it.
using ApplyFlag = std::string (*)(CommandLine& o, const std::string& value);

// One row a flag: what --help says of it and what the parser does with it.
struct Flag {
    const char* name;
    const char* value;  // the value's name in the usage; nullptr for a flag without one
    const char* help;  // one line, or several separated by '\n'
    // Gets an empty string when the flag has no value. The text it returns is printed straight
    // after the flag's name, so it has to read on from there: "--frames" + " " + "needs a whole
    // number...".
    ApplyFlag apply;
};

// A flag without a value switches its option on.
template <bool CommandLine::*field>
std::string SwitchOn(CommandLine& o, const std::string&) {
    o.*field = true;
    return "";
}

// A path flag takes any name but the empty one, which would mean the working folder.
template <std::optional<std::filesystem::path> CommandLine::*field>
std::string SetPath(CommandLine& o, const std::string& value) {
    if (value.empty()) return "needs a file or folder name, got ''";
    o.*field = value;
    return "";
}

// Row order is the order in the usage text. Each row stores by plain assignment, so a repeated
// flag keeps its last value: "--frames 10 --frames 20" runs 20.
const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window (scripted input, fixed 1/60 s frames)",
     SwitchOn<&CommandLine::headless>},
    {"--frames", "N", "stop after N frames",
     [](CommandLine& o, const std::string& v) {
         long long n = 0;
         // The upper bound is what makes the narrowing cast to int below lossless.
         if (!ParseInteger(v, 1, std::numeric_limits<int>::max(), n)) {
             return "needs a whole number of frames, 1 or more, got '" + ClippedText(v) + "'";
         }
         o.frames = static_cast<int>(n);
         // A plain "" would not compile here: the lambda's return type is deduced, and the error
         // return above is a std::string.
         return std::string();
     }},
    {"--seconds", "S", "stop after S seconds of game time (at most a day, 86400)",
     [](CommandLine& o, const std::string& v) {
         double seconds = 0;
         if (!ParsePositiveSeconds(v, seconds)) {
             return Concat("needs a number of seconds above 0 and at most ", kLongestRunSeconds, " (a day), got '",
                           ClippedText(v), "'");
         }
         o.seconds = seconds;
         return std::string();
     }},
    {"--input", "FILE", "scripted pointer and keys (lines: FRAME down X Y | move X Y | up | key R)",
     SetPath<&CommandLine::inputScript>},
    {"--autoplay", nullptr, "a bot taps to start, then holds and steers, level after level",
     SwitchOn<&CommandLine::autoplay>},
    {"--levels", "N", "with --autoplay: the bot stops after completing N levels",
     [](CommandLine& o, const std::string& v) {
         long long levels = 0;
         if (!ParseInteger(v, 1, 1000000, levels)) {
             return "needs a number of levels from 1 to 1000000, got '" + ClippedText(v) + "'";
         }
         o.autoplayLevels = static_cast<int>(levels);
         return std::string();
     }},
    {"--seed", "N", "seed the shared random source (default: from the clock)",
     [](CommandLine& o, const std::string& v) {
         uint64_t seed = 0;
         if (!ParseUnsigned(v, seed)) return "needs a non-negative whole number, got '" + ClippedText(v) + "'";
         o.seed = seed;
         return std::string();
     }},
    {"--level", "N", "set the saved level before the first scene loads",
     [](CommandLine& o, const std::string& v) {
         long long level = 0;
         if (!ParseInteger(v, 1, 1000000, level)) {
             return "needs a level number from 1 to 1000000, got '" + ClippedText(v) + "'";
         }
         o.level = static_cast<int>(level);
         return std::string();
     }},
    {"--size", "WxH", "window size (default 540x960, portrait)",
     [](CommandLine& o, const std::string& v) {
         if (!ParseSize(v, o.width, o.height)) {
             return "needs WIDTHxHEIGHT in pixels (16 to 16384), got '" + ClippedText(v) + "'";
         }
         return std::string();
     }},
    {"--screenshot", "FILE",
     "write a PNG of the last frame, then exit (with --frames or --seconds;\nwith no display the game runs offscreen)",
     SetPath<&CommandLine::screenshot>},
    {"--ui-layout", "FILE", "write the visible UI elements' screen rectangles as JSON when the run ends",
     SetPath<&CommandLine::uiLayout>},
    {"--data-dir", "DIR", "where saved data lives (default $XDG_DATA_HOME/stairrun)", SetPath<&CommandLine::dataDir>},
    {"--content", "DIR", "the content folder to load", SetPath<&CommandLine::contentDir>},
    {"--record", "FILE", "save the run as a replay when it ends", SetPath<&CommandLine::recordFile>},
    {"--replay", "FILE",
     "play a replay back (headless, or in a window at its pace) and\nsay whether it ends as the recorded run did",
     SetPath<&CommandLine::replayFile>},
    {"--replay-anyway", nullptr, "play a replay of another game version or content",
     SwitchOn<&CommandLine::replayAnyway>},
    {"--replay-dump", "FILE", "print a replay as text and exit", SetPath<&CommandLine::dumpReplayFile>},
    {"--prefs", nullptr, "print the saved values, one Key=value a line, and exit",
     SwitchOn<&CommandLine::printPrefs>},
    {"--verbose", nullptr, "also log debug lines (a desktop shows its haptics as these)",
     SwitchOn<&CommandLine::verbose>},
    {"--reduced-motion", nullptr, "no shakes or kicks of the view", SwitchOn<&CommandLine::reducedMotion>},
    {"--help", nullptr, "this text", SwitchOn<&CommandLine::help>},
};

const Flag* FindFlag(const std::string& name) {
    // Both branches yield a temporary string, and binding it to the const reference keeps it alive
    // until the function returns.
    const std::string& wanted = name == "-h" ? std::string("--help") : name;
    for (const Flag& flag : kFlags) {
        // Only the exact name matches. "--frames=10" or a shortened name ends up as an unknown
        // option.
        if (wanted == flag.name) return &flag;
    }
    return nullptr;
}

std::string UsageText() {
    constexpr size_t kHelpColumn = 22;
    std::string text = "usage: stairrun [options]\n";
    for (const Flag& flag : kFlags) {
        std::string left = std::string("  ") + flag.name + (flag.value ? std::string(" ") + flag.value : "");
        // Pads the left part to the help column but keeps at least two spaces after it. "
        // --replay-dump FILE" has 20 characters and just fits into 22; a longer one would push its
        // first help line to the right, while continuation lines stay at the column.
        left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
        text += left;
        for (const char* c = flag.help; *c; ++c) {
            text += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
        }
        text += "\n";
    }
    return text;
}

// Playing a recording while saving over it would lose the recording.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const auto normal = [&ec](const std::filesystem::path& p) { return std::filesystem::absolute(p, ec).lexically_normal(); };
    // Names are compared first because the file to record may not exist yet, and equivalent() can
    // only match existing files. It then catches two different names for one file, such as a link.
    // With `ec` passed, a file system error counts as "not the same" instead of throwing.
    if (normal(a) == normal(b)) return true;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

const char* Usage() {
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // for callers.
    static const std::string text = UsageText();
    return text.c_str();
}

// On an error the options already hold whatever was applied before it, so callers must check ok()
// before using them.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    CommandLine& o = result.options;
    for (size_t i = 0; i < args.size() && result.ok(); ++i) {
        const Flag* flag = FindFlag(args[i]);
        if (!flag) {
            result.error = "unknown option '" + ClippedText(args[i]) + "'";
            break;
        }
        // Checked before the value is read, since `args[++i]` below would otherwise run past the
        // end.
        if (flag->value && i + 1 >= args.size()) {
            result.error = std::string(flag->name) + " needs a value";
            break;
        }
        // The next argument is taken as the value whatever it looks like: "--input --headless"
        // reads a script named "--headless". `i` moves on only for flags with a value.
        const std::string problem = flag->apply(o, flag->value ? args[++i] : std::string());
        if (!problem.empty()) result.error = std::string(flag->name) + " " + problem;
    }
    // Each check from here on is guarded by ok(), so a later rule cannot overwrite an earlier
    // message.
    if (result.ok() && o.frames && o.seconds) result.error = "give --frames or --seconds, not both";
    if (result.ok() && o.autoplay && o.inputScript) result.error = "give --autoplay or --input, not both";
    if (result.ok() && o.autoplayLevels && !o.autoplay) result.error = "--levels is for --autoplay";
    if (result.ok() && o.headless && o.screenshot) result.error = "--screenshot needs a picture: drop --headless";
    // The assignment is unconditional: an empty string from ReplayConflict means no conflict and
    // leaves the result without an error.
    if (result.ok() && o.replayFile) result.error = ReplayConflict(o);
    if (result.ok() && o.replayAnyway && !o.replayFile) result.error = "--replay-anyway is for --replay";
    if (result.ok() && o.replayFile && o.recordFile && SameFile(*o.replayFile, *o.recordFile)) {
        result.error = "--record would save over the replay being played: give it another file";
    }
    // The message quotes what was given, which may be megabytes long.
    if (!result.ok()) result.error = ClippedText(result.error, 300);
    return result;
}

}  // namespace platform

/*
 * Builds the two things a page exchanges with the game: a JSON snapshot of its state, and an
 * argument list made from the address's query. The snapshot is layered, so a later layer replaces
 * an earlier one under the same key: run report fields, then page fields, then the values in the
 * status passed in. The query is cut into pairs, each name is decoded and looked up in a fixed
 * table, and the table entry decides whether a value follows the argument.
 */
#include "platform/app/page_report.h"

#include <array>
#include <cctype>

#include "platform/app/run_report.h"

namespace platform {
namespace {

struct PageOption {
    std::string_view name;
    bool flag;  // on or off, no value: "?autoplay", "?autoplay=1", "?autoplay=0"
};
// The names are repeated in the error text of PageArgumentsFromQuery, so a new option has to be
// added in both places.
constexpr std::array<PageOption, 7> kPageOptions = {{{"seed", false},
                                                     {"level", false},
                                                     {"autoplay", true},
                                                     {"levels", false},
                                                     {"record", true},
                                                     {"replay", false},
                                                     {"replay-anyway", true}}};
// What ?record saves the run as: window.stairrun.replay() offers it for download by this name.
constexpr const char* kPageReplayName = "stairrun.replay";

// Matches the whole name, case included. The pointer leads into the constant table, so it stays
// valid.
const PageOption* FindPageOption(std::string_view name) {
    for (const PageOption& option : kPageOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// An empty value is not off, which is what turns a bare "?autoplay" on.
bool FlagValueIsOff(std::string_view value) { return value == "0" || value == "false" || value == "no"; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast matters: tolower is undefined for a negative char.
    const int lower = std::tolower(static_cast<unsigned char>(c));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// A malformed escape stays as written rather than failing the whole address.
std::string UrlDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the slash. Skipping both digits keeps decoding to a
            // single pass: "%2541" becomes "%41", not "A".
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

nlohmann::json Vec2Json(const char* x, const char* y, Vector2 v) { return {{x, v.x}, {y, v.y}}; }

}  // namespace

std::string PageStateName(std::string_view gameState) {
    if (gameState == "STARTING" || gameState == "SETTINGS") return "MENU";
    return std::string(gameState);
}

nlohmann::json PageStateJson(const PageStatus& status) {
    nlohmann::json state = nlohmann::json::object();
    for (const auto& [name, field] : RunReport::fields()) state[name] = field();
    // Converting a value that is not a string would throw, so such a state is left as it is.
    if (state.contains("state") && state["state"].is_string()) {
        state["state"] = PageStateName(state["state"].get<std::string>());
    }
    if (!state.contains("runner")) state["runner"] = nullptr;
    for (const auto& [name, field] : RunReport::pageFields()) state[name] = field();
    state["frame"] = status.frame;
    state["timeScale"] = status.timeScale;
    state["hidden"] = status.hidden;
    nlohmann::json canvas = Vec2Json("cssWidth", "cssHeight", status.cssSize);
    // update() merges the keys, so the CSS size stays beside the pixel size.
    canvas.update(Vec2Json("pixelWidth", "pixelHeight", status.pixelSize));
    canvas["renderScale"] = status.renderScale;
    state["canvas"] = canvas;
    state["contextLost"] = status.contextLost;
    return state;
}

PageArguments PageArgumentsFromQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    PageArguments result;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        // Decoding comes after the split, so an escaped "%26" or "%3D" is part of the text and
        // separates nothing.
        const std::string name = UrlDecode(pair.substr(0, equals));
        const PageOption* option = FindPageOption(name);
        if (!option) {
            // A fresh result is returned, dropping the arguments gathered so far.
            return {{}, "'" + name + "' is not an option of the page (it takes seed, level, autoplay, levels, record, replay and replay-anyway)"};
        }
        const bool hasValue = equals != std::string_view::npos;
        const std::string value = hasValue ? UrlDecode(pair.substr(equals + 1)) : std::string();
        if (option->flag) {
            if (FlagValueIsOff(value)) continue;
            result.args.push_back("--" + name);
            if (name == "record") result.args.push_back(kPageReplayName);
            continue;
        }
        // A missing value goes on as an empty one, so the command line's own message names it.
        result.args.push_back("--" + name);
        result.args.push_back(value);
    }
    return result;
}

}  // namespace platform

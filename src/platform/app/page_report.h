#pragma once
// What the page tells about itself: the test hook's state object and the game options a page
// address carries. Apart from the browser so that both can be checked natively.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace platform {

struct PageStatus {
    int frame = 0;  // engine frames run so far
    float timeScale = 1;
    bool hidden = false;  // the page is not visible (another tab, the screen off)
    Vector2 cssSize{0, 0};  // [Units: CSS pixels] the canvas on the page
    Vector2 pixelSize{0, 0};  // [Units: pixels] the canvas's drawing buffer
    double renderScale = 1;  // drawing-buffer pixels per CSS pixel, as the adaptive resolution set it
    bool contextLost = false;  // the browser took the WebGL context away
};

// window.stairrun.state(): every run report field (the game's "state", "level", "runner" ...)
// and page field (the game's saved "diamonds"), plus the page's own. The game's states read as the page's: its
// start menu and settings panel are both "MENU".
nlohmann::json PageStateJson(const PageStatus& status);
// A game state name as the page reports it.
std::string PageStateName(std::string_view gameState);

// The command line a page address's query asks for: "?seed=7&level=3&autoplay" gives
// --seed 7 --level 3 --autoplay; "?record" offers the run's replay (--record stairrun.replay)
// and "?replay=URL" plays the replay at that address back.
// Names and values are URL-decoded; autoplay is a flag, on
// unless its value is 0, false or no. Only the options that make sense in a page are passed
// on; any other gives an error naming it (and no arguments).
struct PageArguments {
    std::vector<std::string> args;
    std::string error;
    bool ok() const { return error.empty(); }
};
PageArguments PageArgumentsFromQuery(std::string_view query);

}  // namespace platform

#pragma once
// The game in a browser page (web build only, page_loop_web.cpp): a WebGL2 context on the
// page's <canvas id="canvas">, the page's touch, mouse, key and visibility events into the
// engine, and one engine frame per animation frame of the browser.
//
// The canvas's drawing buffer is its CSS size times the render scale (devicePixelRatio capped
// at 2, lowered and raised again as frames miss their time or have room: render_scale.h), and
// that pixel size is the engine's screen size. A hidden page covers the game (Device::SetWindowFocus(false)) and
// releases a held finger (so does a window that loses the focus); when it shows again the
// clock starts afresh so the first frame is not a catch-up jump. A lost WebGL context pauses the game behind a message until the browser
// restores it, when the renderer is made anew.
#include "platform/app/prepared_game.h"

namespace platform {

// Starts the browser's frames and returns at once: the page then runs the game until it is
// closed. `game` must be prepared and is never freed (a page has no end to free it at).
// False, with a message shown on the page, when there is no WebGL2 or the renderer does not
// start.
bool StartPageLoop(PreparedGame* game);

}  // namespace platform

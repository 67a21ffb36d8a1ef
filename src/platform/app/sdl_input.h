#pragma once
// What the window's events mean to the game: the primary pointer (the left mouse button, or
// the first finger on a touch screen; the touch's copy as a mouse event is ignored), keys,
// focus, resizing and quitting. Positions become screen pixels from the bottom-left of the
// drawable, which on a high-density screen has more pixels than the window has points.
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

union SDL_Event;

namespace platform {

struct WindowChanges {
    std::vector<InputEvent> input;
    enum class Focus { Unchanged, Lost, Gained } focus = Focus::Unchanged;
    bool resized = false;
    bool quit = false;
};

class SdlInputTranslator {
public:
    // Adds what the event means to `changes`. windowSize: the units of mouse events (points);
    // drawableSize: pixels.
    void Translate(const SDL_Event& event, Vector2 windowSize, Vector2 drawableSize, WindowChanges& changes);

private:
    void Pointer(InputEvent::Type type, Vector2 pixels, WindowChanges& changes);
    void LoseFocus(WindowChanges& changes);

    bool fingerDown_ = false;
    long long finger_ = 0;
    bool mouseDown_ = false;
    Vector2 last_{0, 0};
};

}  // namespace platform

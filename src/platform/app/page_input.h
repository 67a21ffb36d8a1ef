#pragma once
// What the page's touch, mouse and key events mean to the game, apart from the browser so
// that a table of events can check it natively. The first finger down is the primary pointer
// and the others are ignored until it lifts; a cancelled touch counts as lifted; the mouse's
// left button is the pointer while no finger is down. Positions arrive in CSS pixels from the
// canvas's top-left and leave as screen pixels from its bottom-left: the canvas has
// devicePixelRatio times as many pixels as CSS pixels.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace platform {

class PageInputTranslator {
public:
    // The canvas's size in CSS pixels and in pixels; events before the first call are ignored.
    void SetCanvas(Vector2 cssSize, Vector2 pixelSize);

    void TouchStart(long long id, Vector2 css, std::vector<InputEvent>& out);
    void TouchMove(long long id, Vector2 css, std::vector<InputEvent>& out);
    // touchend and touchcancel alike.
    void TouchEnd(long long id, Vector2 css, std::vector<InputEvent>& out);

    // button: the DOM's MouseEvent.button, 0 for the main button.
    void MouseDown(int button, Vector2 css, std::vector<InputEvent>& out);
    void MouseMove(Vector2 css, std::vector<InputEvent>& out);
    void MouseUp(int button, Vector2 css, std::vector<InputEvent>& out);

    // The page was hidden or lost the pointer some other way: a held pointer is released where
    // it was last seen, since its own release will never arrive here.
    void ReleaseAll(std::vector<InputEvent>& out);

    bool pointerHeld() const { return touching_ || mouseDown_; }
    Vector2 ToPixels(Vector2 css) const;

private:
    void Emit(InputEvent::Type type, Vector2 css, std::vector<InputEvent>& out);

    Vector2 cssSize_{0, 0};
    Vector2 pixelSize_{0, 0};
    bool touching_ = false;
    long long touch_ = 0;
    bool mouseDown_ = false;
    Vector2 lastPixels_{0, 0};
};

// The game's key for a DOM KeyboardEvent.key ("r", "Escape", "ArrowLeft", " " ...); none for
// keys the game does not use, and for any key pressed with Ctrl, Alt or Meta, which belong to
// the browser (Ctrl+R still reloads the page).
std::optional<Key> PageKeyOf(std::string_view domKey, bool withModifier);

}  // namespace platform

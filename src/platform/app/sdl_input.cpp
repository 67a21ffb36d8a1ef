/*
 * Turns SDL events into pointer, key, focus, size and quit changes. Translate handles one event at
 * a time and adds to the caller's WindowChanges; between calls the translator remembers only which
 * pointer is held and where it last was. Mouse and touch share one pointer: while one is down,
 * presses of the other are ignored. Positions from both are scaled to drawable pixels and flipped
 * so that y grows upward.
 */
#include "platform/app/sdl_input.h"

#include <optional>

#include <SDL2/SDL.h>

namespace platform {
namespace {

// Keycodes follow the keyboard layout, so R is the key that types r. Keys not listed give nullopt,
// and Translate drops them.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_r: return Key::R;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return std::nullopt;
    }
}

// For an 800x600 window with a 1600x1200 drawable the scale is 2, so the point (100, 150) becomes
// (200, 900). The max with 1 avoids dividing by zero when the window has no size.
Vector2 FromWindowPoint(float x, float y, Vector2 windowSize, Vector2 drawableSize) {
    const Vector2 scale = drawableSize / glm::max(windowSize, Vector2(1, 1));
    return {x * scale.x, (windowSize.y - y) * scale.y};
}

// SDL reports touches as fractions of the window, so no window size is needed: (0.25, 0.25) on a
// 1600x1200 drawable is (400, 900).
Vector2 FromTouch(float x, float y, Vector2 drawableSize) { return {x * drawableSize.x, (1 - y) * drawableSize.y}; }

}  // namespace

void SdlInputTranslator::Pointer(InputEvent::Type type, Vector2 pixels, WindowChanges& changes) {
    // LoseFocus uses this position for the release it makes up.
    last_ = pixels;
    changes.input.push_back({type, pixels, Key::Count});
}

// A finger or button held when the window loses the focus never sends its release here.
void SdlInputTranslator::LoseFocus(WindowChanges& changes) {
    changes.focus = WindowChanges::Focus::Lost;
    // Hiding or minimizing can bring several such events in a row. The flags are cleared below, so
    // only the first of them adds a release.
    if (mouseDown_ || fingerDown_) Pointer(InputEvent::Type::PointerUp, last_, changes);
    mouseDown_ = fingerDown_ = false;
}

void SdlInputTranslator::Translate(const SDL_Event& event, Vector2 windowSize, Vector2 drawableSize,
                                   WindowChanges& changes) {
    switch (event.type) {
        case SDL_QUIT: changes.quit = true; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || fingerDown_) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mouseDown_ = down;
            Pointer(down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                    FromWindowPoint(static_cast<float>(b.x), static_cast<float>(b.y), windowSize, drawableSize), changes);
            break;
        }
        case SDL_MOUSEMOTION:
            // Mouse moves are passed on with no button held too, whereas finger moves need a
            // finger down.
            if (event.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
            Pointer(InputEvent::Type::PointerMove,
                    FromWindowPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), windowSize,
                                    drawableSize),
                    changes);
            break;
        case SDL_FINGERDOWN:
            if (fingerDown_ || mouseDown_) break;
            fingerDown_ = true;
            finger_ = event.tfinger.fingerId;
            Pointer(InputEvent::Type::PointerDown, FromTouch(event.tfinger.x, event.tfinger.y, drawableSize), changes);
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only the finger that began the touch is followed; moves and releases of further
            // fingers are dropped.
            if (!fingerDown_ || event.tfinger.fingerId != finger_) break;
            const bool up = event.type == SDL_FINGERUP;
            if (up) fingerDown_ = false;
            Pointer(up ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove,
                    FromTouch(event.tfinger.x, event.tfinger.y, drawableSize), changes);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const auto key = KeyOf(event.key.keysym.sym)) {
                changes.input.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: LoseFocus(changes); break;
                // focus keeps just the latest change, so Lost followed by Gained in the same
                // WindowChanges ends as Gained, while the release added by LoseFocus stays in
                // input.
                case SDL_WINDOWEVENT_FOCUS_GAINED: changes.focus = WindowChanges::Focus::Gained; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: changes.resized = true; break;
                default: break;
            }
            break;
        default: break;
    }
}

}  // namespace platform

/*
 * Merges touch and mouse into one pointer: each handler checks who holds it, then passes the
 * press, move or release to Emit, which converts the position and remembers it. A press is taken
 * only while neither a finger nor the button holds the pointer, so a second press cannot come
 * before the release. Keys are mapped apart from this, with no state.
 */
#include "platform/app/page_input.h"

#include <cctype>

namespace platform {

void PageInputTranslator::SetCanvas(Vector2 cssSize, Vector2 pixelSize) {
    cssSize_ = cssSize;
    pixelSize_ = pixelSize;
}

Vector2 PageInputTranslator::ToPixels(Vector2 css) const {
    const Vector2 scale = pixelSize_ / glm::max(cssSize_, Vector2(1, 1));
    // Flips y: with a canvas 400 CSS pixels high and 800 pixels, a y of 100 becomes (400 - 100) *
    // 2 = 600.
    return {css.x * scale.x, (cssSize_.y - css.y) * scale.y};
}

void PageInputTranslator::Emit(InputEvent::Type type, Vector2 css, std::vector<InputEvent>& out) {
    lastPixels_ = ToPixels(css);
    out.push_back({type, lastPixels_, Key::Count});
}

void PageInputTranslator::TouchStart(long long id, Vector2 css, std::vector<InputEvent>& out) {
    if (touching_ || mouseDown_ || cssSize_.x <= 0) return;
    touching_ = true;
    touch_ = id;
    Emit(InputEvent::Type::PointerDown, css, out);
}

void PageInputTranslator::TouchMove(long long id, Vector2 css, std::vector<InputEvent>& out) {
    if (!touching_ || id != touch_) return;
    Emit(InputEvent::Type::PointerMove, css, out);
}

void PageInputTranslator::TouchEnd(long long id, Vector2 css, std::vector<InputEvent>& out) {
    if (!touching_ || id != touch_) return;
    touching_ = false;
    Emit(InputEvent::Type::PointerUp, css, out);
}

void PageInputTranslator::MouseDown(int button, Vector2 css, std::vector<InputEvent>& out) {
    if (button != 0 || touching_ || mouseDown_ || cssSize_.x <= 0) return;
    mouseDown_ = true;
    Emit(InputEvent::Type::PointerDown, css, out);
}

// The game reads a position without a button held too (a hover does no harm), as natively.
void PageInputTranslator::MouseMove(Vector2 css, std::vector<InputEvent>& out) {
    if (touching_ || cssSize_.x <= 0) return;
    Emit(InputEvent::Type::PointerMove, css, out);
}

void PageInputTranslator::MouseUp(int button, Vector2 css, std::vector<InputEvent>& out) {
    // Drops the release of a press that was itself ignored, such as one made while a finger was
    // down.
    if (button != 0 || !mouseDown_) return;
    mouseDown_ = false;
    Emit(InputEvent::Type::PointerUp, css, out);
}

void PageInputTranslator::ReleaseAll(std::vector<InputEvent>& out) {
    if (!pointerHeld()) return;
    // With both flags cleared, a real release that still arrives later is ignored.
    touching_ = mouseDown_ = false;
    // Bypasses Emit because the position is already in screen pixels and would be converted twice.
    out.push_back(InputEvent::PointerUp(lastPixels_));
}

std::optional<Key> PageKeyOf(std::string_view domKey, bool withModifier) {
    if (withModifier) return std::nullopt;
    if (domKey.size() == 1) {
        // Lowercased so R works with Shift or Caps Lock; the cast keeps a negative char from being
        // undefined behaviour.
        switch (std::tolower(static_cast<unsigned char>(domKey[0]))) {
            case 'r': return Key::R;
            case ' ': return Key::Space;
            default: return std::nullopt;
        }
    }
    if (domKey == "Escape") return Key::Escape;
    if (domKey == "Enter") return Key::Enter;
    if (domKey == "ArrowLeft") return Key::Left;
    if (domKey == "ArrowRight") return Key::Right;
    if (domKey == "ArrowUp") return Key::Up;
    if (domKey == "ArrowDown") return Key::Down;
    return std::nullopt;
}

}  // namespace platform

#pragma once
// Base of every visible user-interface element (images, texts): a colour and whether the
// element takes part in the hit test. The element's rectangle is the RectTransform on the
// same object; an element needs one and a Canvas above it to be drawn or hit.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    // The tint, alpha included (0 transparent .. 1 opaque).
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    // Whether the hit test (EventSystem::RaycastAll) sees this element; a transparent element
    // that is a raycast target still catches presses.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    RectTransform* rectTransform() const;
    // The root canvas the element is drawn on; null outside any canvas.
    Canvas* canvas() const;

    void Fields(FieldVisitor& f) override;
    // Reports an element that can never be drawn or hit: no RectTransform, no canvas above it.
    void Start() override;

protected:
    Graphic() = default;
    explicit Graphic(const Color& initial) : color_(initial) {}

private:
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
};

}  // namespace platform

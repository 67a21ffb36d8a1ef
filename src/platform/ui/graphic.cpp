/*
 * Supplies what visible elements share: the lookups of their rectangle and canvas, the common
 * fields and a start-up check.
 */
#include "platform/ui/graphic.h"

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = transform(); t; t = t->parent()) {
        // The walk goes on to the root and later finds replace earlier ones, so the outermost
        // canvas wins.
        if (Canvas* canvas = t->gameObject()->GetComponent<Canvas>()) found = canvas;
    }
    return found;
}

void Graphic::Fields(FieldVisitor& f) {
    f("color", color_);
    f("raycastTarget", raycastTarget_);
}

// At most one error is logged: a missing RectTransform hides a missing Canvas.
void Graphic::Start() {
    if (!rectTransform()) {
        Log::Error(Concat(gameObject()->Path(), ": ", TypeName(), " has no RectTransform on its object; it is never drawn or hit"));
    } else if (!canvas()) {
        Log::Error(Concat(gameObject()->Path(), ": ", TypeName(), " is not below a Canvas; it is never drawn or hit"));
    }
}

}  // namespace platform

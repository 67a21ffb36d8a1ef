/*
 * Swings the element's anchored x along a sine driven by a frame counter, leaving y as it is.
 */
#include "ui/XDragInstruct.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/rect_transform.h"

REGISTER_COMPONENT(XDragInstruct);

void XDragInstruct::Fields(platform::FieldVisitor& f) {
    f("left", left);
    f("right", right);
    f("counter", counter);
}

void XDragInstruct::Start() { rt = GetComponent<platform::RectTransform>(); }

void XDragInstruct::Update() {
    const float s = std::sin(static_cast<float>(counter) * platform::kDeg2Rad);
    // A counter of 0 gives the midpoint, 90 gives right and 270 gives left.
    const float x = left + (right - left) * (s + 1) * 0.5f;
    if (rt) rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
    counter += 3;
}

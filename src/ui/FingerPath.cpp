#include "ui/FingerPath.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"

REGISTER_COMPONENT(FingerPath);

void FingerPath::Fields(platform::FieldVisitor& f) {
    f("xLength", xLength);
    f("yLength", yLength);
    f("angleSpeed", angleSpeed);
    f("angleCos", angleCos);
    f("angleSin", angleSin);
}

void FingerPath::Start() {
    rt = GetComponent<platform::RectTransform>();
    if (rt) {
        startPos = rt->anchoredPosition();
    } else {
        const platform::Vector3 at = transform()->position();
        startPos = {at.x, at.y};
    }
}

// Where the figure is centred on the screen now: the layout's place for the start position.
platform::Vector2 FingerPath::Centre() {
    if (!rt) return startPos;
    rt->SetAnchoredPosition(startPos);
    const platform::Vector3 at = transform()->position();
    return {at.x, at.y};
}

void FingerPath::Update() {
    const platform::Vector2 centre = Centre();
    const float x = centre.x + std::cos(static_cast<float>(angleCos) * platform::kDeg2Rad) * xLength;
    const float y = centre.y + std::sin(static_cast<float>(angleSin) * platform::kDeg2Rad) * yLength;
    // On the canvas a world position is a screen point; z 0 keeps the finger on the canvas plane.
    transform()->SetPosition({x, y, 0});
    angleCos += angleSpeed;
    angleSin += 2 * angleSpeed;
}

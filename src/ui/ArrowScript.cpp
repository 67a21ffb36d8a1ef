#include "ui/ArrowScript.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

REGISTER_COMPONENT(ArrowScript);

void ArrowScript::Fields(platform::FieldVisitor& f) {
    f("angleSpeed", angleSpeed);
    f("angleCounter", angleCounter);
    f("margin", margin);
}

void ArrowScript::Start() { yPos = transform()->localPosition().y; }

void ArrowScript::Update() {
    // Per frame, not per second: the hint's rhythm was tuned at 60 frames per second.
    platform::Vector3 local = transform()->localPosition();
    local.y = yPos + std::sin(static_cast<float>(angleCounter) * platform::kDeg2Rad) * margin;
    transform()->SetLocalPosition(local);
    angleCounter += angleSpeed;
}

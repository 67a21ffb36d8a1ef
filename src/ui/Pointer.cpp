/*
 * Moves its object along local x by a sine of the time since start, each frame until the game is
 * under way.
 */
#include "ui/Pointer.h"

#include <cmath>

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/rect_transform.h"

REGISTER_COMPONENT(Pointer);

void Pointer::Fields(platform::FieldVisitor& f) { f("duration", duration); }

void Pointer::Start() {
    rect = GetComponent<platform::RectTransform>();
    startTime = platform::Time::time();
}

void Pointer::Update() {
    if (!GameController::IsStarting()) return;
    constexpr float kPi = 3.14159265358979f;
    // At the default duration of 1.2, x reaches 200 after 0.6 s and -200 after 1.8 s.
    x = std::sin((platform::Time::time() - startTime) / duration * kPi) * 200;
    platform::Vector3 local = transform()->localPosition();
    local.x = x;
    transform()->SetLocalPosition(local);
}

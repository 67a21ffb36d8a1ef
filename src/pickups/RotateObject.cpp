#include "pickups/RotateObject.h"

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(RotateObject);

void RotateObject::Fields(platform::FieldVisitor& f) { f("RotSpeed", RotSpeed); }

void RotateObject::Update() {
    if (GameController::IsGameOver()) return;
    // Per frame, not per second: the props' speeds were tuned that way.
    transform()->SetLocalRotation(transform()->localRotation() * platform::Euler(0, RotSpeed, 0));
}

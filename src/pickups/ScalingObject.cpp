/*
 * Swings the x scales of two objects in opposite directions by one shared triangle wave, measured
 * from the sizes read in Start.
 */
#include "pickups/ScalingObject.h"

#include "flow/GameController.h"
#include "pickups/Pingpong.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "util/A.h"

REGISTER_COMPONENT(ScalingObject);

void ScalingObject::Fields(platform::FieldVisitor& f) {
    f("leftObject", leftObject, platform::kNeeded);
    f("rightObject", rightObject, platform::kNeeded);
}

void ScalingObject::Start() {
    if (leftObject) startLeft = leftObject->localScale().x;
    if (rightObject) startRight = rightObject->localScale().x;
}

void ScalingObject::Update() {
    if (GameController::IsGameOver()) return;
    i += 0.08f;  // per frame: a full breath is 150 frames
    const float p = Pingpong(i, 6);
    // The offset is from the starting scale, not the current one, so nothing adds up: left is
    // startLeft - 3 at both i = 3 and i = 9.
    if (leftObject) leftObject->SetLocalScale(A::ChangeX(startLeft - p, leftObject->localScale()));
    if (rightObject) rightObject->SetLocalScale(A::ChangeX(startRight + p, rightObject->localScale()));
}

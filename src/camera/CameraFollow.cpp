/*
 * Start measures the camera's offset from followTransform once and Update adds it back during
 * play, so the camera must already be placed when Start runs; its rotation is untouched.
 */
#include "camera/CameraFollow.h"

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(CameraFollow);

void CameraFollow::Fields(platform::FieldVisitor& f) { f("followTransform", followTransform, platform::kNeeded); }

void CameraFollow::Start() {
    if (followTransform) offset = transform()->position() - followTransform->position();
}

void CameraFollow::Update() {
    if (!GameController::IsPlaying() || !followTransform) return;
    transform()->SetPosition(followTransform->position() + offset);
}

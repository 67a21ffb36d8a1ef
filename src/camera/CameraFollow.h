#pragma once
// Keeps the camera's start offset from the runner, following his position while the game is
// in play and standing still in every other state.
#include "platform/core/component.h"
#include "platform/core/math.h"

class CameraFollow : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    platform::Ref<platform::Transform> followTransform;
    platform::Vector3 offset{0};
};

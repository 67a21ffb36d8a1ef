#pragma once
// A short shake of the camera when the game is lost, on top of wherever the follow put it:
// each frame's jolt is taken back before the next, and the last frame leaves the camera
// exactly where the follow rule has it.
#include "platform/core/component.h"
#include "platform/core/math.h"

class CameraShake : public platform::Component {
public:
    float duration = 0.35f;  // [Units: s] [Limits: > 0]
    float amplitude = 0.45f; // [Units: world units] the first jolt's reach, fading to 0

    void Fields(platform::FieldVisitor& f) override;
    void LateUpdate() override;
    void OnDisable() override;

    bool shaking() const { return shaking_; }

private:
    void TakeBack();

    bool wasGameOver_ = false;
    bool shaking_ = false;
    float elapsed_ = 0;
    platform::Vector3 applied_{0, 0, 0};
};

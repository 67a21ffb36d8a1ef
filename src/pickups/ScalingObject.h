#pragma once
// Stretches one object along x while it shrinks another, back and forth, except after a game over.
#include "platform/core/component.h"

class ScalingObject : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    platform::Ref<platform::Transform> leftObject;
    platform::Ref<platform::Transform> rightObject;

private:
    float i = 0;
    float startLeft = 0;
    float startRight = 0;
};

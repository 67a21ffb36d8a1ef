#pragma once
// Turns its object about its own up axis, a fixed angle per frame, except after a game over.
#include "platform/core/component.h"

class RotateObject : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Update() override;

    float RotSpeed = 0;  // [Units: degrees/frame]
};

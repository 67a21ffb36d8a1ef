#pragma once
// Slides its object across the course between x = -2 and 2, 2 s each way, on the app's clock.
#include "platform/core/component.h"

class XMoveObject : public platform::Component {
public:
    void Update() override;

private:
    float LoopTime = 2;  // [Units: s] one sweep in one direction
    float maxX = 2;      // [Units: world units]
    float minX = -2;
};

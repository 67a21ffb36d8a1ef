#pragma once
// A hint arrow that bobs up and down about the height it was placed at, one step per frame.
#include "platform/core/component.h"

class ArrowScript : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    int angleSpeed = 5;    // [Units: degrees/frame]
    int angleCounter = 0;  // [Units: degrees] never wrapped
    float margin = 0.3f;   // [Units: local units] height of the bob either side
    float yPos = 0;        // local y at start: the middle of the bob
};

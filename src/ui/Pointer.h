#pragma once
// The menu's pointer hint: slides to and fro about its parent's origin on the clock, so its
// pace does not depend on the frame rate; it stops where it is once play begins.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class RectTransform;
}

class Pointer : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    platform::Ref<platform::RectTransform> rect;  // the rectangle on this object, taken at start
    float x = 0;            // [Units: local units] the last offset computed
    float startTime = 0;    // [Units: s since the game started] when this component started
    float duration = 1.2f;  // [Units: s] one slide from one side to the other
};

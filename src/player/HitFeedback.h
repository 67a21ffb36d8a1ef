#pragma once
// What the runner's fatal hit on an obstacle looks and sounds like: a burst of sparks where he
// struck it, the knock, and a kick of the view.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class Transform;
}

class HitFeedback : public platform::Component {
public:
    // The burst's template, set in the scene.
    platform::Ref<platform::Transform> hitBurst;

    void Fields(platform::FieldVisitor& f) override;
    // `point`: where he struck, in world units.
    void Hit(platform::Vector3 point);
};

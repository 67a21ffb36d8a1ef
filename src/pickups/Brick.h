#pragma once
// A loose block on the course. It stands until an enemy knocks it away, and a standing brick
// kills the runner who touches it; once fallen it is harmless and is put away when no camera
// sees it any more.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Rigidbody;
}

class Brick : public platform::Component {
public:
    void Start() override;
    void OnBecameInvisible() override;

    // Knocks the brick away with velocity v [Units: world units/s]; a second knock replaces
    // the velocity. The brick's body must be dynamic for this to move it.
    void Fall(platform::Vector3 v);

    platform::Ref<platform::Rigidbody> rb;
    bool isFalled = false;
};

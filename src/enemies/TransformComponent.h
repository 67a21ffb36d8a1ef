#pragma once
// One transform of a ragdolled character, with the local pose it lay in when the get-up began
// and the pose the fade wrote last, so the fade can tell the animation's moves from its own.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

struct TransformComponent {
    explicit TransformComponent(platform::Transform* node) : Node(node) {}

    const platform::Ref<platform::Transform> Node;
    platform::Quaternion PrivRotation{0, 0, 0, 0};
    platform::Quaternion StoredRotation{0, 0, 0, 0};
    platform::Vector3 PrivPosition{0, 0, 0};
    platform::Vector3 StoredPosition{0, 0, 0};
};

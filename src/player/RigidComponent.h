#pragma once
// One bone of a ragdoll: its rigid body, the joint that ties it to its parent bone, and where
// that joint attaches at rest. At rest a bone follows the animation as a kinematic trigger;
// set free it falls as a solid body while its joint eases in from the pose it was caught in,
// so a death mid-stride does not snap the limbs back to the rest pose in one step.
//
// The operations take the owner's list of parts, so the runner and the ragdoll manager
// share one implementation over their own lists.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace platform {
class CharacterJoint;
class Collider;
class Rigidbody;
}  // namespace platform

struct RigidComponent {
    explicit RigidComponent(platform::Rigidbody* body);

    platform::Ref<platform::Rigidbody> RigidBody;
    // The character joint on the bone's own object; empty when the bone hangs from nothing.
    platform::Ref<platform::CharacterJoint> Joint;
    // The joint's connected anchor when the record was made; (0, 0, 0) without a joint.
    platform::Vector3 ConnectedAnchorDefault{0, 0, 0};

    // The bone's own first collider; failing that, the first one on its direct child named
    // "<bone>_ColliderRotator" (for a shape that must lie across the bone). Null when neither has one.
    platform::Collider* BoneCollider() const;

    // At rest (false): kinematic, trigger colliders. Free (true): dynamic, solid colliders, and
    // each joint's easing started on `owner`. Easings under way are left running either way.
    static void ActivateRagdollParts(platform::Component& owner, const std::vector<RigidComponent>& parts,
                                     bool activate);
    // Every part gets the same velocity [Units: world units/s], wherever it is.
    static void ApplyVelocity(const std::vector<RigidComponent>& parts, const platform::Vector3& predieVelocity);
    // Eases a freed bone's joint in over 0.3 s: it first holds the bone where it is with its
    // limits opened to 177 degrees, then slides the anchor back to rest and narrows the limits,
    // and one physics step later anchors itself again with exactly the limits it had. A joint
    // with automatic anchoring off (a scene choice, or an easing already under way) is left alone.
    static platform::Routine FixTransformAndEnableJoint(RigidComponent joint);
};

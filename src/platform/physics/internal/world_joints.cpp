// The joints' constraints: made once both bodies exist, their frames and limits kept up
// with the joint's values, in the world while one side is dynamic.
#include "platform/physics/internal/world_state.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/internal/body_access.h"
#include "platform/physics/internal/bullet_math.h"
#include "platform/physics/internal/world_helpers.h"
#include "platform/physics/rigidbody.h"

namespace platform::physics_internal {

// ---- joints ----

void WorldState::RemoveConstraintsOf(const BodySlot& body) {
    for (auto& joint : joints_) {
        if ((joint->a == &body || joint->b == &body) && joint->inWorld) {
            world_->removeConstraint(joint->constraint.get());
            joint->inWorld = false;
        }
    }
}

void WorldState::SyncJoints() {
    for (auto& owned : joints_) {
        JointSlot& slot = *owned;
        if (!slot.a || !slot.a->proxy.object) continue;
        if (slot.b && !slot.b->proxy.object) continue;
        if (!slot.constraint) BuildConstraint(slot);
        const CharacterJoint& joint = *slot.joint;
        if (joint.framesRevision() != slot.framesRevision || joint.limitsRevision() != slot.limitsRevision) {
            ApplyFrames(slot);
        }
        const bool wanted = slot.a->proxy.inWorld && (!slot.b || slot.b->proxy.inWorld) &&
                            (slot.a->dynamic || (slot.b && slot.b->dynamic));
        if (wanted != slot.inWorld) {
            if (wanted) {
                world_->addConstraint(slot.constraint.get(), false);
            } else {
                world_->removeConstraint(slot.constraint.get());
            }
            slot.inWorld = wanted;
        }
    }
}

void WorldState::BuildConstraint(JointSlot& slot) {
    const Quaternion ra = slot.a->body->transform()->rotation();
    const Quaternion rb = slot.b ? slot.b->body->transform()->rotation() : IdentityRotation();
    slot.restRelative = glm::inverse(rb) * ra;
    ApplyFrames(slot);
}

void WorldState::ApplyFrames(JointSlot& slot) {
    const CharacterJoint& joint = *slot.joint;
    // The joint's frame on the body: x along the twist axis, y along the swing axis.
    Vector3 x = glm::length(joint.axis()) > 1e-6f ? glm::normalize(joint.axis()) : axis::kRight;
    Vector3 y = joint.swingAxis() - x * glm::dot(joint.swingAxis(), x);
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::cross(axis::kForward, x) : glm::cross(x, axis::kRight);
    y = glm::normalize(y);
    const Vector3 z = glm::cross(x, y);
    const Quaternion frame = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
    const Quaternion frameB = slot.restRelative * frame;

    // Bullet's twist range is symmetric about zero: turning the body's frame back about the
    // twist axis by the middle of our range centres it, and leaves the swing cone, which
    // Bullet measures in the connected frame, where it was.
    const float low = std::clamp(joint.lowTwistLimit().limit, -177.0f, 177.0f);
    const float high = std::clamp(joint.highTwistLimit().limit, low, 177.0f);
    const float middle = (low + high) * 0.5f;
    const Quaternion frameA = frame * glm::angleAxis(-middle * kDeg2Rad, axis::kRight);

    const Vector3 anchorA = joint.anchor() * slot.a->body->transform()->lossyScale();
    const Vector3 connected = joint.connectedAnchor();
    const Vector3 anchorB = slot.b ? connected * slot.b->body->transform()->lossyScale() : connected;
    const btTransform inA(ToBt(frameA), ToBt(anchorA));
    const btTransform inB(ToBt(frameB), ToBt(anchorB));
    if (!slot.constraint) {
        btRigidBody& other = slot.b ? *slot.b->proxy.object : btTypedConstraint::getFixedBody();
        slot.constraint = std::make_unique<btConeTwistConstraint>(*slot.a->proxy.object, other, inA, inB);
    } else {
        slot.constraint->setFrames(inA, inB);
    }
    // Bullet's first swing span turns about the frame's z axis, the second about its y axis.
    const auto span = [](float degrees) { return std::clamp(std::abs(degrees), 0.0f, 177.0f) * kDeg2Rad; };
    slot.constraint->setLimit(span(joint.swing2Limit().limit), span(joint.swing1Limit().limit),
                              std::max((high - low) * 0.5f, 0.0f) * kDeg2Rad);
    slot.framesRevision = joint.framesRevision();
    slot.limitsRevision = joint.limitsRevision();
    slot.a->proxy.object->activate(true);
    if (slot.b) slot.b->proxy.object->activate(true);
}

}  // namespace platform::physics_internal

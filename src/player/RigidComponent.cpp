#include "player/RigidComponent.h"

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

using platform::CharacterJoint;
using platform::SoftJointLimit;
using platform::Vector3;

RigidComponent::RigidComponent(platform::Rigidbody* body) : RigidBody(body) {
    if (!body) return;
    if (CharacterJoint* joint = body->GetComponent<CharacterJoint>()) {
        Joint = joint;
        ConnectedAnchorDefault = joint->connectedAnchor();
    }
}

platform::Collider* RigidComponent::BoneCollider() const {
    platform::Rigidbody* body = RigidBody.get();
    if (!body) return nullptr;
    if (platform::Collider* own = body->GetComponent<platform::Collider>()) return own;
    platform::Transform* rotator = body->transform()->Find(body->gameObject()->name() + "_ColliderRotator");
    return rotator ? rotator->gameObject()->GetComponent<platform::Collider>() : nullptr;
}

void RigidComponent::ActivateRagdollParts(platform::Component& owner, const std::vector<RigidComponent>& parts,
                                          bool activate) {
    for (const RigidComponent& part : parts) {
        // A bone without any collider still falls; it just has nothing to switch.
        if (platform::Collider* collider = part.BoneCollider()) collider->SetTrigger(!activate);
        platform::Rigidbody* body = part.RigidBody.get();
        if (!body) continue;
        if (activate) {
            body->SetKinematic(false);
            owner.StartCoroutine(FixTransformAndEnableJoint(part));
        } else {
            body->SetKinematic(true);
        }
    }
}

void RigidComponent::ApplyVelocity(const std::vector<RigidComponent>& parts, const Vector3& predieVelocity) {
    for (const RigidComponent& part : parts) {
        if (platform::Rigidbody* body = part.RigidBody.get()) body->SetVelocity(predieVelocity);
    }
}

namespace {
void SetLimits(CharacterJoint& joint, const SoftJointLimit& highTwist, const SoftJointLimit& lowTwist,
               const SoftJointLimit& swing1, const SoftJointLimit& swing2) {
    joint.SetHighTwistLimit(highTwist);
    joint.SetLowTwistLimit(lowTwist);
    joint.SetSwing1Limit(swing1);
    joint.SetSwing2Limit(swing2);
}
}  // namespace

platform::Routine RigidComponent::FixTransformAndEnableJoint(RigidComponent joint) {
    // Off means either the scene anchors this joint by hand, or an easing already owns it; in
    // both cases reading the limits now would take eased values for the configured ones.
    if (!joint.Joint || !joint.Joint->autoConfigureConnectedAnchor()) co_return;
    CharacterJoint* j = joint.Joint.get();
    const SoftJointLimit savedHighTwist = j->highTwistLimit();
    const SoftJointLimit savedLowTwist = j->lowTwistLimit();
    const SoftJointLimit savedSwing1 = j->swing1Limit();
    const SoftJointLimit savedSwing2 = j->swing2Limit();
    SoftJointLimit highTwist = savedHighTwist, lowTwist = savedLowTwist, swing1 = savedSwing1, swing2 = savedSwing2;
    const float easing = 0.3f;  // [Units: s]

    // The anchor that matches the pose the bone was caught in, in the connected body's frame.
    // A joint hung from the world (no connected body) anchors in world space.
    const Vector3 bone = j->transform()->position();
    Vector3 start = bone;
    if (platform::Rigidbody* connected = j->connectedBody()) {
        const platform::Transform* frame = connected->transform();
        start = frame->InverseTransformDirection(bone - frame->position()) / frame->lossyScale();
    }
    j->SetAutoConfigureConnectedAnchor(false);

    float t = 0;
    do {
        const float k = std::clamp(t, 0.0f, 1.0f);
        j->SetConnectedAnchor(start + (joint.ConnectedAnchorDefault - start) * k);
        highTwist.limit = 177 + (savedHighTwist.limit - 177) * k;
        lowTwist.limit = -177 + (savedLowTwist.limit + 177) * k;
        swing1.limit = 177 + (savedSwing1.limit - 177) * k;
        swing2.limit = 177 + (savedSwing2.limit - 177) * k;
        SetLimits(*j, highTwist, lowTwist, swing1, swing2);
        co_await platform::NextFrame();
        if (!joint.Joint) co_return;
        t += platform::Time::deltaTime() / easing;
    } while (t < 1);

    j->SetConnectedAnchor(joint.ConnectedAnchorDefault);
    // Anchoring again is only safe once the physics has pulled the bone onto its rest anchor.
    co_await platform::NextFixedStep();
    if (!joint.Joint) co_return;
    j->SetAutoConfigureConnectedAnchor(true);
    SetLimits(*j, savedHighTwist, savedLowTwist, savedSwing1, savedSwing2);
}

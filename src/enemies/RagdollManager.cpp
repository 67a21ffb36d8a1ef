/*
 * Hands the bones from the animator to physics and back. Awake gathers the rigid parts and the
 * transform tree; RagdollIn frees the parts, and FixedUpdate then watches the hips until GetUp may
 * run. GetUp moves the root, records the local poses and starts the clip, in that order, and
 * LateUpdate blends away from that record until the fade ends. `_state` decides which of the two
 * updates acts, and `_transforms` carries the fade from frame to frame.
 */
#include "enemies/RagdollManager.h"

#include <cmath>
#include <limits>

#include "platform/anim/animator.h"
#include "platform/anim/human_bones.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

REGISTER_COMPONENT(RagdollManager);

namespace {

using platform::Quaternion;
using platform::Vector3;

constexpr float kPi = 3.14159265358979f;

// The shortest rotation that turns the direction of `from` onto that of `to`.
Quaternion FromToRotation(Vector3 from, Vector3 to) {
    const float lf = glm::length(from);
    const float lt = glm::length(to);
    // A vector without length has no direction, so the answer is no turn; a zero from
    // GetRagdollDirection relies on this.
    if (lf < 1e-6f || lt < 1e-6f) return platform::IdentityRotation();
    from /= lf;
    to /= lt;
    const float d = glm::dot(from, to);
    if (d >= 1 - 1e-6f) return platform::IdentityRotation();
    // Here 1 + d and the cross product used below both shrink to nothing, which would leave no
    // axis to normalise.
    if (d <= -1 + 1e-6f) {
        // Opposite directions: any axis across them turns one onto the other.
        Vector3 across = glm::cross(platform::axis::kRight, from);
        if (glm::length(across) < 1e-6f) across = glm::cross(platform::axis::kUp, from);
        return glm::angleAxis(kPi, glm::normalize(across));
    }
    const Vector3 c = glm::cross(from, to);
    // Normalising halves the angle: at 90 degrees d is 0 and c has length 1, giving 0.707 for w
    // and 0.707 along the axis, a quarter turn.
    return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

Quaternion SlerpRotation(const Quaternion& from, Quaternion to, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    if (glm::dot(from, to) < 0) to = -to;  // the short way round
    return glm::normalize(glm::slerp(from, to, t));
}

// Vectors as directions and lengths: the direction swings along the great arc, the length
// changes linearly.
Vector3 SlerpVector(const Vector3& from, const Vector3& to, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    const float lf = glm::length(from);
    const float lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return from + (to - from) * t;
    const Vector3 a = from / lf;
    const Vector3 b = to / lt;
    const float angle = std::acos(glm::clamp(glm::dot(a, b), -1.0f, 1.0f));
    if (angle < 1e-5f) return from + (to - from) * t;
    const float length = lf + (lt - lf) * t;
    Vector3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        axis = glm::cross(platform::axis::kRight, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(platform::axis::kUp, a);
    }
    // Halfway from (2, 0, 0) to (0, 4, 0) this gives length 3 at 45 degrees, about (2.12, 2.12,
    // 0), where a straight blend would shorten to (1, 2, 0).
    return (glm::angleAxis(angle * t, glm::normalize(axis)) * a) * length;
}

// Equal as the platform compares them: positions within 1e-5, rotations within a hair.
bool SamePosition(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return glm::dot(d, d) < 9.99999944e-11f;
}
// The dot of unit quaternions is the cosine of half the angle between them, so this lets about
// 0.16 degrees pass as equal.
bool SameRotation(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b) > 1 - 1e-6f; }

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

}  // namespace

RagdollManager::RagdollManager()
    : _animationGetUpFromBelly("GetUp.GetUpFromBelly"), _animationGetUpFromBack("GetUp.GetUpFromBack") {}

void RagdollManager::Fields(platform::FieldVisitor& f) { f("isGetUp", isGetUp); }

void RagdollManager::Awake() {
    _anim = GetComponent<platform::Animator>();
    if (_anim) _hipsTransform = _anim->GetBoneTransform(platform::HumanBodyBones::Hips);
    if (_hipsTransform) _hipsTransformRigid = _hipsTransform->gameObject()->GetComponent<platform::Rigidbody>();

    for (platform::Rigidbody* body : GetComponentsInChildren<platform::Rigidbody>()) {
        // A body on the character's own root is no limb and stays out of the switching.
        if (body->gameObject() == gameObject()) continue;
        _rigids.emplace_back(body);
    }
    RigidComponent::ActivateRagdollParts(*this, _rigids, false);
    CollectTransforms(transform());
}

void RagdollManager::CollectTransforms(platform::Transform* node) {
    _transforms.emplace_back(node);
    for (platform::Transform* child : node->children()) {
        // An inactive child is left out together with its whole subtree, so the fade does not
        // touch those nodes.
        if (child->gameObject()->activeSelf()) CollectTransforms(child);
    }
}

void RagdollManager::RagdollIn(const platform::Vector3& vel) {
    // The parts are freed before the velocity is applied, so that it reaches bodies physics is
    // already moving.
    RigidComponent::ActivateRagdollParts(*this, _rigids, true);
    if (_anim) _anim->SetEnabled(false);
    RigidComponent::ApplyVelocity(_rigids, vel);
    if (isGetUp) _state = RagdollState::WaitStablePosition;
}

void RagdollManager::RagdollOut() {
    if (_state == RagdollState::Ragdolled) _state = RagdollState::WaitStablePosition;
}

void RagdollManager::FixedUpdate() {
    if (_state != RagdollState::WaitStablePosition || !_hipsTransformRigid) return;
    // The hips' speed stands for the whole body: a twitching arm does not delay the get-up.
    if (glm::length(_hipsTransformRigid->velocity()) < 0.1f && isGetUp) GetUp();
}

void RagdollManager::GetUp() {
    _ragdollingEndTime = platform::Time::time();
    if (_anim) _anim->SetEnabled(true);
    _state = RagdollState::BlendToAnim;
    _storedHipsPositionPrivAnim = Vector3(0, 0, 0);
    _storedHipsPositionPrivBlend = Vector3(0, 0, 0);
    // Taken before the root moves, as the world position the hips fade away from.
    _storedHipsPosition = _hipsTransform->position();

    Vector3 shift = _hipsTransform->position() - transform()->position();
    shift.y = GetDistanceToFloor(shift.y);
    MoveNodeWithoutChildren(shift);

    // Recorded after the move, which changes the local poses of the root and the hips. Priv starts
    // equal to Stored, so a bone the clip leaves alone counts as unmoved and keeps its fallen
    // pose.
    for (TransformComponent& record : _transforms) {
        if (!record.Node) continue;
        record.StoredRotation = record.PrivRotation = record.Node->localRotation();
        record.StoredPosition = record.PrivPosition = record.Node->localPosition();
    }
    if (_anim) _anim->Play(CheckIfLieOnBack() ? _animationGetUpFromBack : _animationGetUpFromBelly, 0, 0);
    // Kinematic again, so the captured pose stays where the fade puts it.
    RigidComponent::ActivateRagdollParts(*this, _rigids, false);
}

float RagdollManager::GetDistanceToFloor(float currentY) const {
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    float m = kLowest;
    const std::vector<platform::RaycastHit> hits =
        platform::Physics::RaycastAll(_hipsTransform->position(), Vector3(0, -1, 0));
    for (const platform::RaycastHit& hit : hits) {
        // The character's own colliders lie under his hips too; only the ground counts.
        if (hit.transform && hit.transform->IsChildOf(transform())) continue;
        m = std::max(m, hit.point.y);
    }
    // The highest ground hit wins. With the root at y 2 and ground at 1.5 the shift is -0.5; with
    // no ground hit, m is still kLowest and the caller's own height difference comes back.
    if (std::fabs(m - kLowest) > std::numeric_limits<float>::denorm_min()) return m - transform()->position().y;
    return currentY;
}

void RagdollManager::MoveNodeWithoutChildren(const platform::Vector3& shiftPos) {
    // Read before anything moves, because it is measured from the hips to the head.
    const Vector3 toDir = GetRagdollDirection();
    _hipsTransform->Translate(-shiftPos);
    transform()->Translate(shiftPos);

    const Vector3 fromDir = transform()->forward();
    transform()->SetRotation(FromToRotation(fromDir, toDir) * transform()->rotation());
    // The inverse of the root's turn: the hips were carried round with the root, and this restores
    // their world rotation.
    _hipsTransform->SetRotation(FromToRotation(toDir, fromDir) * _hipsTransform->rotation());
}

bool RagdollManager::CheckIfLieOnBack() const {
    const Vector3 hips = _hipsTransform->position();
    platform::Transform* leftLeg = _anim->GetBoneTransform(platform::HumanBodyBones::LeftUpperLeg);
    platform::Transform* rightLeg = _anim->GetBoneTransform(platform::HumanBodyBones::RightUpperLeg);
    if (!leftLeg || !rightLeg) return false;
    // Heights are dropped, so only the view from above counts. With left (0, 0, 2) and right (1,
    // 0, 0), the quarter turn that brings left onto +x takes right to (0, 0, -1): on his back.
    const Vector3 left = Flat(leftLeg->position() - hips);
    const Vector3 right = Flat(rightLeg->position() - hips);
    const Quaternion q = FromToRotation(left, platform::axis::kRight);
    // With the left leg turned onto +x, a right leg towards -z means the belly faces up.
    return (q * right).z < 0;
}

platform::Vector3 RagdollManager::GetRagdollDirection() const {
    platform::Transform* head = _anim->GetBoneTransform(platform::HumanBodyBones::Head);
    Vector3 d = Flat(_hipsTransform->position() - (head ? head->position() : _hipsTransform->position()));
    const float length = glm::length(d);
    d = length > 1e-5f ? d / length : Vector3(0, 0, 0);
    // On his back the root faces from head to hips, on his belly from hips to head.
    return CheckIfLieOnBack() ? d : -d;
}

void RagdollManager::LateUpdate() {
    if (_state != RagdollState::BlendToAnim || !_hipsTransform) return;
    // s runs from 0 to 1 over the blend time and r is the fallen pose's share: 0.125 s in, s is
    // 0.25 and r is 0.75.
    const float s = glm::clamp((platform::Time::time() - _ragdollingEndTime) / RagdollToAnimBlendTime, 0.0f, 1.0f);
    const float r = 1 - s;

    const Vector3 hipsNow = _hipsTransform->position();
    // Hips still where the last blend put them were not moved by the clip, so the earlier animated
    // position stays the target; otherwise the fade would chase its own output.
    if (!SamePosition(_storedHipsPositionPrivBlend, hipsNow)) _storedHipsPositionPrivAnim = hipsNow;
    const Vector3 p = _storedHipsPositionPrivAnim + (_storedHipsPosition - _storedHipsPositionPrivAnim) * r;
    _storedHipsPositionPrivBlend = p;
    _hipsTransform->SetPosition(p);

    for (TransformComponent& record : _transforms) {
        if (!record.Node) continue;
        // A node the animation left alone since the last write keeps what the fade wrote.
        const Quaternion rotationNow = record.Node->localRotation();
        if (!SameRotation(record.PrivRotation, rotationNow)) {
            const Quaternion q = SlerpRotation(rotationNow, record.StoredRotation, r);
            record.PrivRotation = q;
            record.Node->SetLocalRotation(q);
        }
        const Vector3 positionNow = record.Node->localPosition();
        if (!SamePosition(record.PrivPosition, positionNow)) {
            const Vector3 v = SlerpVector(positionNow, record.StoredPosition, r);
            record.PrivPosition = v;
            record.Node->SetLocalPosition(v);
        }
    }
    // True only when r is exactly 0, which the clamp on s guarantees once the blend time is over;
    // the animated pose has just been written in full.
    if (std::fabs(r) < std::numeric_limits<float>::denorm_min()) _state = RagdollState::Animated;
}

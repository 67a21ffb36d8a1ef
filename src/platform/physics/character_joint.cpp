/*
 * Keeps a joint's settings and tells its readers what changed through two counters: setters that
 * alter the anchors, axes, connected body or collision flag raise framesRevision_, and those for
 * the four limits raise limitsRevision_. The connected anchor is worked out lazily: setters mark
 * it stale and the getter derives it on the next read. Enabling adds the joint to the current
 * PhysicsWorld and disabling removes it. The codec at the top reads and writes one limit as a JSON
 * object.
 */
#include "platform/physics/character_joint.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

uint64_t nextJointSequence = 1;

// A missing key counts as success and leaves `out` as it was; only a value of the wrong type
// fails.
bool LoadLimitNumber(const Json& object, const char* key, float& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number()) {
        error = Concat("\"", key, "\": expected a number, got ", DescribeJson(*it));
        return false;
    }
    out = it->get<float>();
    return true;
}

}  // namespace

bool FieldCodec<SoftJointLimit>::Load(const Json& value, SoftJointLimit& out, FieldLoadContext&, std::string& error) {
    if (!value.is_object()) {
        error = "expected an object {\"limit\", \"bounciness\", \"contactDistance\"}, got " + DescribeJson(value);
        return false;
    }
    for (const auto& item : value.items()) {
        if (item.key() != "limit" && item.key() != "bounciness" && item.key() != "contactDistance") {
            error = "unknown key \"" + item.key() + "\" (expected limit, bounciness, contactDistance)";
            return false;
        }
    }
    // Work on a copy, so a bad number leaves `out` untouched. It starts from the current values:
    // {"limit": 30} changes the limit and keeps the other two.
    SoftJointLimit read = out;
    if (!LoadLimitNumber(value, "limit", read.limit, error) ||
        !LoadLimitNumber(value, "bounciness", read.bounciness, error) ||
        !LoadLimitNumber(value, "contactDistance", read.contactDistance, error)) {
        return false;
    }
    out = read;
    return true;
}

Json FieldCodec<SoftJointLimit>::Save(const SoftJointLimit& value) {
    return {{"limit", value.limit}, {"bounciness", value.bounciness}, {"contactDistance", value.contactDistance}};
}

CharacterJoint::CharacterJoint() : sequence_(nextJointSequence++) {}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    connectedAnchorStale_ = true;
    ++framesRevision_;
}

void CharacterJoint::SetAnchor(const Vector3& anchor) {
    anchor_ = anchor;
    connectedAnchorStale_ = true;
    ++framesRevision_;
}

// Goes through world space into the connected body's local space. With no connected body the world
// position itself is the result.
Vector3 CharacterJoint::DeriveConnectedAnchor() const {
    const Vector3 world = transform()->TransformPoint(anchor_);
    const Rigidbody* other = connectedBody_.get();
    return other ? other->transform()->InverseTransformPoint(world) : world;
}

Vector3 CharacterJoint::connectedAnchor() const {
    // The transform is reached through the game object, so until there is one the stored value is
    // returned and the stale mark stays for a later read.
    if (autoConfigureConnectedAnchor_ && connectedAnchorStale_ && gameObject()) {
        connectedAnchor_ = DeriveConnectedAnchor();
        connectedAnchorStale_ = false;
    }
    return connectedAnchor_;
}

void CharacterJoint::SetConnectedAnchor(const Vector3& anchor) {
    connectedAnchor_ = anchor;
    // Clearing the mark keeps this value even in automatic mode, until a new anchor, body or mode
    // change sets it again.
    connectedAnchorStale_ = false;
    ++framesRevision_;
}

void CharacterJoint::SetAutoConfigureConnectedAnchor(bool on) {
    if (on == autoConfigureConnectedAnchor_) return;
    autoConfigureConnectedAnchor_ = on;
    // Matters when switching on; when off, the getter ignores the mark and returns the last stored
    // anchor.
    connectedAnchorStale_ = true;
    ++framesRevision_;
}

void CharacterJoint::SetAxis(const Vector3& axis) {
    axis_ = axis;
    ++framesRevision_;
}

void CharacterJoint::SetSwingAxis(const Vector3& axis) {
    swingAxis_ = axis;
    ++framesRevision_;
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit) {
    lowTwistLimit_ = limit;
    ++limitsRevision_;
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit) {
    highTwistLimit_ = limit;
    ++limitsRevision_;
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit) {
    swing1Limit_ = limit;
    ++limitsRevision_;
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit) {
    swing2Limit_ = limit;
    ++limitsRevision_;
}

void CharacterJoint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    ++framesRevision_;
}

// Visits the stored members directly, so connectedAnchor_ is passed as it stands, without being
// derived first.
void CharacterJoint::Fields(FieldVisitor& f) {
    f("connectedBody", connectedBody_);
    f("anchor", anchor_);
    f("connectedAnchor", connectedAnchor_);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    f("axis", axis_);
    f("swingAxis", swingAxis_);
    f("lowTwistLimit", lowTwistLimit_);
    f("highTwistLimit", highTwistLimit_);
    f("swing1Limit", swing1Limit_);
    f("swing2Limit", swing2Limit_);
    f("enableCollision", enableCollision_);
}

void CharacterJoint::OnEnable() { PhysicsWorld::Current().Add(this); }

void CharacterJoint::OnDisable() {
    // Unlike OnEnable, this allows for there being no world, in which case there is nothing to
    // leave.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(this);
}

REGISTER_COMPONENT(CharacterJoint);

}  // namespace platform

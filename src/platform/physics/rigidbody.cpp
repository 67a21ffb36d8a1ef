/*
 * Stores a rigid body's settings and queues the commands for the next physics step, without
 * touching the simulation itself. Changes to mass, drag, gravity or the kinematic flag raise a
 * revision number, while velocities and forces wait in members that the world reads and clears.
 * Enabling the component registers it with the world and disabling it takes it out.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"

namespace platform {
namespace {
uint64_t nextBodySequence = 1;
}  // namespace

Rigidbody::Rigidbody() : sequence_(nextBodySequence++) {}

void Rigidbody::SetMass(float mass) {
    // Zero and negative masses become 1e-7, which keeps the divisions by mass_ in AddForce finite.
    mass_ = std::max(mass, 1e-7f);
    MarkChanged();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    MarkChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    MarkChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    MarkChanged();
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Setting the same value again leaves the revision alone, so it does not pass for a change.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    MarkChanged();
}

void Rigidbody::SetWritesTransform(bool writes) { writesTransform_ = writes; }

Vector3 Rigidbody::velocity() const {
    // A velocity still waiting for the step wins over the simulated one, so a caller reads back
    // what it has just set.
    if (velocitySet_ || !simulated_) return velocity_;
    return simulatedVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    velocity_ = velocity;
    velocitySet_ = true;
}

Vector3 Rigidbody::angularVelocity() const {
    if (angularVelocitySet_ || !simulated_) return angularVelocity_;
    return simulatedAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    angularVelocitySet_ = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    switch (mode) {
        // The mass at the time of the call counts: 10 N on 2 kg queues 5 m/s^2, and a later
        // SetMass does not rescale it. Repeated calls add up.
        case ForceMode::Force: pendingAcceleration_ += force / mass_; break;
        case ForceMode::Acceleration: pendingAcceleration_ += force; break;
        case ForceMode::Impulse: pendingVelocityChange_ += force / mass_; break;
        case ForceMode::VelocityChange: pendingVelocityChange_ += force; break;
    }
}

Vector3 Rigidbody::position() const { return transform()->position(); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::Fields(FieldVisitor& f) {
    f("mass", mass_);
    f("drag", drag_);
    f("angularDrag", angularDrag_);
    f("useGravity", useGravity_);
    f("isKinematic", isKinematic_);
    f("writesTransform", writesTransform_);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().Add(this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(this);
}

REGISTER_COMPONENT(Rigidbody);

}  // namespace platform

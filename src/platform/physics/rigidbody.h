#pragma once
// A rigid body: makes the colliders on its object and below it (down to the next rigid body)
// move as one. A dynamic body is moved by the simulation and writes its pose to its
// transform; a kinematic body follows its transform every step and pushes dynamic bodies
// out of its way. Flag changes made during play take effect at the next physics step.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

namespace physics_internal {
struct BodyAccess;
}

enum class ForceMode {
    Force,           // [Units: N], applied over one step, scaled by 1/mass
    Acceleration,    // [Units: world units/s^2], applied over one step, mass ignored
    Impulse,         // [Units: N*s], instantaneous, scaled by 1/mass
    VelocityChange,  // [Units: world units/s], instantaneous, mass ignored
};

class Rigidbody final : public Component {
public:
    Rigidbody();

    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    // Whether the simulated pose of a dynamic body is written to its transform after each step.
    bool writesTransform() const { return writesTransform_; }
    void SetWritesTransform(bool writes);

    // Linear velocity [Units: world units/s]. Setting it takes effect at the next step, after any flag
    // change made before it, so a body made dynamic and given a velocity in one frame flies.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // [Units: degrees/s] about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    // Accumulated and applied at the next step, after flag changes and velocity settings.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    // World position and rotation of the body (its transform's).
    Vector3 position() const;
    Quaternion rotation() const;

    uint64_t sequence() const { return sequence_; }
    uint32_t revision() const { return revision_; }

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_internal::BodyAccess;
    void MarkChanged() { ++revision_; }

    float mass_ = 1.0f;          // [Units: kg] [Limits: > 0]
    float drag_ = 0.0f;          // [Units: 1/s] [Limits: >= 0]
    float angularDrag_ = 0.05f;  // [Units: 1/s] [Limits: >= 0]
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool writesTransform_ = true;

    // Commands waiting for the next step; the world reads and clears them.
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};  // [Units: degrees/s]
    bool velocitySet_ = false;
    bool angularVelocitySet_ = false;
    Vector3 pendingVelocityChange_{0, 0, 0};  // impulses and velocity changes, as a velocity
    Vector3 pendingAcceleration_{0, 0, 0};    // forces and accelerations, over one step

    // What the simulation last reported, for the getters between steps.
    Vector3 simulatedVelocity_{0, 0, 0};
    Vector3 simulatedAngularVelocity_{0, 0, 0};  // [Units: degrees/s]
    bool simulated_ = false;

    uint64_t sequence_ = 0;
    uint32_t revision_ = 0;
};

}  // namespace platform

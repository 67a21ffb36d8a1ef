/*
 * Take moves the queued commands out of a body and resets the queue, so a command acts on one step
 * only, and Report stores the motion that came out. Both work on the body's private members
 * directly.
 */
#pragma once
// The world's side of a rigid body: the commands queued for the next step and the motion
// reported after it.
#include "platform/physics/rigidbody.h"

namespace platform::physics_internal {

struct BodyCommands {
    // The flags tell a requested velocity of zero from no request. The two sums below need none,
    // since adding zero does nothing.
    bool velocitySet = false;
    Vector3 velocity{0, 0, 0};
    bool angularVelocitySet = false;
    Vector3 angularVelocity{0, 0, 0};  // [Units: degrees/s]
    Vector3 velocityChange{0, 0, 0};
    Vector3 acceleration{0, 0, 0};
};

struct BodyAccess {
    static BodyCommands Take(Rigidbody& body) {
        BodyCommands out;
        out.velocitySet = body.velocitySet_;
        out.velocity = body.velocity_;
        out.angularVelocitySet = body.angularVelocitySet_;
        out.angularVelocity = body.angularVelocity_;
        out.velocityChange = body.pendingVelocityChange_;
        out.acceleration = body.pendingAcceleration_;
        // The velocities themselves may stay behind: with the flag down they no longer count as
        // commands.
        body.velocitySet_ = false;
        body.angularVelocitySet_ = false;
        body.pendingVelocityChange_ = Vector3(0);
        body.pendingAcceleration_ = Vector3(0);
        return out;
    }
    // Leaves queued commands alone. The angular velocity must arrive in degrees per second, while
    // Bullet works in radians.
    static void Report(Rigidbody& body, const Vector3& velocity, const Vector3& angularDegrees, bool simulated) {
        body.simulatedVelocity_ = velocity;
        body.simulatedAngularVelocity_ = angularDegrees;
        body.simulated_ = simulated;
    }
};

}  // namespace platform::physics_internal

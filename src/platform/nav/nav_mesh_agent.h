#pragma once
// An object that walks the baked navigation surface. While enabled, the agent moves and turns
// its object's transform every frame after the updates; other agents steer around it.
//
// Enabling puts the agent on the surface at the point nearest to its object (the object is
// moved there); disabling takes it off and leaves the object where it is. An agent enabled
// before any surface is baked joins the surface when one is. A destination is kept across
// disabling, so a re-enabled agent carries on towards it from where it stands.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class NavBackend;
struct NavAgentParams;

class NavMeshAgent final : public Component {
public:
    // Heads for the surface point nearest to `target`; a point the agent cannot reach (an
    // other island, the top of an obstacle) takes it as close as its own island allows.
    // False, with a warning, when the agent is not on a surface or no surface lies near
    // `target`.
    bool SetDestination(const Vector3& target);
    // Forgets the destination and brakes to a stand.
    void ResetPath();
    // Moves the agent and its object to the surface point nearest to `position`.
    bool Warp(const Vector3& position);

    // The surface point the agent heads for.
    const Vector3& destination() const { return destination_; }
    // Heading for its destination and not yet within the stopping distance.
    bool hasPath() const { return hasDestination_ && !arrived_; }
    bool isOnNavMesh() const;
    Vector3 velocity() const { return velocity_; }
    // Along the path; infinite while the path is still being planned.
    float remainingDistance() const { return remainingDistance_; }

    float speed() const { return speed_; }
    void SetSpeed(float speed);
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;

    // Navigation module hooks, around each crowd step.
    void BeforeStep(NavBackend& backend);
    void AfterStep(NavBackend& backend, float deltaTime);
    // The surface was replaced or dropped: the agent's place on it is gone.
    void LoseSurface();
    void Place(NavBackend& backend);
    void HeadForDestination(NavBackend& backend);
    void Turn(const Vector3& velocity, float deltaTime);
    void Brake(NavBackend& backend, float remaining);
    bool HasArrived(float remaining, float deltaTime);
    NavAgentParams CurrentParams() const;
    void SyncParams();
    void CheckFields();
    void WarnOnce(const std::string& what);

    float speed_ = 3.5f;              // [Units: world units/s] [Limits: >= 0]
    float angularSpeed_ = 120.0f;     // [Units: degrees/s] [Limits: >= 0] how fast it turns to face where it goes
    float acceleration_ = 8.0f;       // [Units: world units/s^2] [Limits: >= 0]
    float stoppingDistance_ = 0.0f;   // [Units: world units] [Limits: >= 0] it stops this far along the path from its destination
    float radius_ = 0.5f;             // [Units: world units] [Limits: > 0] others keep this far from its centre
    float height_ = 2.0f;             // [Units: world units] [Limits: > 0]

    int backendId_ = -1;
    size_t systemSlot_ = 0;  // position in the module's list, for constant-time removal
    bool registered_ = false;
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool warned_ = false;  // one warning per enabled spell: chasers set destinations every frame
    Vector3 requested_{0, 0, 0};
    Vector3 destination_{0, 0, 0};
    Vector3 velocity_{0, 0, 0};
    float remainingDistance_ = 0;
    float closestYet_ = 0;  // [Units: world units] the least remaining distance of the current move
    float stalledFor_ = 0;  // [Units: s] since the agent last got closer
    float brakedSpeed_ = 3.5f;  // [Units: world units/s] the speed handed to the crowd: `speed_`, less while braking
    Vector3 placedAt_{0, 0, 0};     // where the agent last put its object
    Vector3 lastAttempt_{0, 0, 0};  // where placement last failed, so it is retried only after a move
    bool attempted_ = false;
};

}  // namespace platform

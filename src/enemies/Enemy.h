#pragma once
// A runner's pursuer: idles until the runner comes near, chases a free hang point on his body,
// glides onto it and rides along, weighing him down, until an obstacle, a brick or the
// runner's explosion throws it off as a free body in its dead colour.
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/render/material.h"
#include "player/Character.h"

namespace platform {
class Collider;
class NavMeshAgent;
class Renderer;
class Rigidbody;
}  // namespace platform

class HangPoint;

class Enemy : public Character {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // An obstacle touched the enemy; `other` [Units: world units/s] is the velocity it flies
    // off with if the touch kills it, which happens only once its agent is off (gliding,
    // hanging, or stopped). A light tap on the device either way.
    void HitObstacle(platform::Vector3 other);
    // Lets go of the runner, frees the hang point, lightens his load and flies off with `vel`
    // [Units: world units/s] as a free body. Callers test isDead first.
    void Dead(platform::Vector3 vel);

    platform::Ref<platform::NavMeshAgent> agent;
    platform::Color deadColor{0.3f, 0.3f, 0.3f, 1};

    // Read-only views for the runner's systems and tests.
    bool hanging() const { return isHang; }
    bool following() const { return isFollow; }
    HangPoint* currentHangPoint() const { return hangPoint.get(); }

private:
    void StopPlayer();
    void RunAnimation();
    platform::Routine Hang();
    void SetDeadColor();
    void Explosion();

    bool isHang = false;
    bool isFollow = false;
    platform::Ref<HangPoint> hangPoint;
    const int hangID = platform::Animator::StringToHash("Hang");
    platform::Ref<platform::Renderer> rend;
    platform::MaterialPropertyBlock propBlock;
    platform::RoutineHandle hangRoutine;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Collider> collide;

};

#pragma once
// The physics module: one simulated world per engine, over Bullet. Colliders, rigid bodies
// and joints register themselves when they are enabled; each physics step brings Bullet up
// to date with the scene (flags, shapes, poses of kinematic and static colliders), steps it,
// writes dynamic poses back and delivers the events:
//
//   1. OnTriggerEnter for every pair that began to overlap, where one side is a trigger;
//   2. OnTriggerStay for every such pair still overlapping, those of step 1 included;
//   3. OnCollisionEnter for every pair of solid colliders that began to touch.
//
// A pair takes part only when at least one side has a rigid body (kinematic counts) and their
// layers collide. Pairs go in the order the colliders were made, the earlier one's side
// first; each side reaches every component of the collider's object, then of its body's
// object when that is another one. Objects deactivated or destroyed by a callback hear
// nothing more; colliders and bodies made by one join at the next step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collision_layers.h"
#include "platform/physics/physics.h"

namespace platform {

class Collider;
class Rigidbody;
class CharacterJoint;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, made on first use.
    static PhysicsWorld& Current();
    // The current engine's world if it has one.
    static PhysicsWorld* Find();

    void PhysicsStep(float step) override;
    void SceneUnloaded() override;

    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);  // [Units: world units/s^2]

    // Which layers collide; read from the content folder's physics.json when the world is made.
    CollisionLayers& layers() { return layers_; }
    const CollisionLayers& layers() const { return layers_; }

    // Every hit of colliders taking part, nearest first, against where their transforms are
    // now (not where the last step left them).
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                       QueryTriggerInteraction triggers) const;

    // The colliders taking part, in the order they were made; those enabled since the last
    // step are included.
    std::vector<Collider*> colliders() const;

    // Steps without the shortcuts that leave play as it is, and the state a step leaves as raw
    // bits: for tests that run one scene both ways and compare them step by step. Plain
    // stepping is to be chosen before the first step.
    void SetPlainStepping(bool plain);
    std::vector<uint32_t> StateBits() const;

    // Called by the components as they are enabled and disabled.
    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(CharacterJoint* joint);
    void Remove(CharacterJoint* joint);

private:
    struct Impl;
    CollisionLayers layers_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

/*
 * Builds objects in the fixture's engine and advances it so that counting frames is the same as
 * counting physics steps. The helpers attach components and return the pointers, so a test can go
 * on to adjust what it was given. Contacts raised during Steps reach the recorders, which write to
 * the one journal shared by the whole test; the test reads the lines afterwards.
 */
#pragma once
// Scene building blocks for the physics tests: primitives by position and size, a fixed
// step per frame, and a component that writes every contact it hears into the journal.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace test {

// In seconds, so Steps(50) is one second of simulation. It has to match the engine's fixed step,
// or a frame would hold no step or several.
inline constexpr float kStep = 0.02f;

class PhysicsTest : public EngineTest {
protected:
    // The journal is static, so lines from an earlier test in the same process would otherwise
    // still be there.
    void SetUp() override { Journal::Clear(); }
    // Frames of exactly one fixed step each.
    void Steps(int count) { Frames(count, kStep); }

    static platform::GameObject* Object(const std::string& name, const platform::Vector3& position,
                                        platform::Transform* parent = nullptr) {
        platform::GameObject* object = platform::GameObject::Create(name);
        if (parent) object->transform()->SetParent(parent, false);
        // Set after parenting, so it is a world position: a crate made at y 1 under a plank at y
        // 0.25 stays at y 1.
        object->transform()->SetPosition(position);
        return object;
    }
    static platform::BoxCollider* Box(platform::GameObject* object, const platform::Vector3& size,
                                      bool trigger = false) {
        auto* box = object->AddComponent<platform::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return box;
    }
    static platform::CapsuleCollider* Capsule(platform::GameObject* object, float radius, float height,
                                              bool trigger = false) {
        auto* capsule = object->AddComponent<platform::CapsuleCollider>();
        capsule->SetRadius(radius);
        capsule->SetHeight(height);
        capsule->SetTrigger(trigger);
        return capsule;
    }
    static platform::SphereCollider* Sphere(platform::GameObject* object, float radius, bool trigger = false) {
        auto* sphere = object->AddComponent<platform::SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetTrigger(trigger);
        return sphere;
    }
    static platform::Rigidbody* Body(platform::GameObject* object, bool kinematic, float mass = 1) {
        auto* body = object->AddComponent<platform::Rigidbody>();
        body->SetKinematic(kinematic);
        body->SetMass(mass);
        return body;
    }
};

// Journals "<object>.enter <other>", "<object>.stay <other>" and "<object>.hit <other>" as
// contacts arrive; `onEnter` lets a test act from inside a callback.
class ContactRecorder : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override {
        // Written before `onEnter` runs, so the enter comes ahead of anything the test's own
        // action adds to the journal.
        Journal::Add(Label() + ".enter " + other.gameObject()->name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(platform::Collider& other) override {
        Journal::Add(Label() + ".stay " + other.gameObject()->name());
    }
    void OnCollisionEnter(const platform::Collision& collision) override {
        Journal::Add(Label() + ".hit " + collision.gameObject->name());
        // Each hit overwrites the one before; the journal keeps the full sequence.
        last = collision;
    }
    std::string Label() const { return gameObject()->name(); }

    // Empty unless a test sets it, and calling an empty std::function throws, hence the check
    // before the call.
    std::function<void(platform::Collider&)> onEnter;
    platform::Collision last;
};

}  // namespace test

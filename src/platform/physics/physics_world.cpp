/*
 * Connects the engine's step and scene events, and the components' registrations, to the
 * WorldState that does the simulating. The layer table lives here, is filled before that state is
 * built from it, and is read again when a scene unloads. Nearly everything else passes straight
 * through to the state.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/internal/world_state.h"

namespace platform {

struct PhysicsWorld::Impl {
    explicit Impl(const CollisionLayers& layers) : state(layers) {}
    physics_internal::WorldState state;
};

namespace {

// False, with the reason logged, when the content folder's file is broken.
bool LoadLayers(CollisionLayers& layers) {
    // Having no engine or no content folder counts as success: there is nothing to read, and the
    // layers stay as the caller passed them.
    if (!Engine::HasCurrent()) return true;
    const std::filesystem::path& folder = Engine::Current().options().contentDir;
    if (folder.empty()) return true;
    std::string error;
    if (layers.LoadFile(folder / "physics.json", error)) return true;
    Log::Error("physics layers: " + error);
    return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    if (!LoadLayers(layers_)) Log::Error("physics layers: every layer collides with every other");
    impl_ = std::make_unique<Impl>(layers_);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Module<PhysicsWorld>(); }

// Never makes a world, unlike Current, so a component being disabled can ask for one without
// bringing physics to life.
PhysicsWorld* PhysicsWorld::Find() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float step) { impl_->state.Step(step); }

void PhysicsWorld::SceneUnloaded() {
    impl_->state.ForgetContacts();
    // The reload reads the content again, so edits to the layers show too.
    CollisionLayers reloaded;
    // Loading into a separate object keeps layers_ intact when the file is broken. With no content
    // folder the load still returns true, so the freshly constructed layers are assigned.
    if (LoadLayers(reloaded)) {
        layers_.Assign(reloaded);
    } else {
        Log::Error("physics layers: keeping the layers loaded before");
    }
}

Vector3 PhysicsWorld::gravity() const { return impl_->state.gravity(); }
void PhysicsWorld::SetGravity(const Vector3& gravity) { impl_->state.SetGravity(gravity); }

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) const {
    return impl_->state.RaycastAll(ray, maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::colliders() const { return impl_->state.colliders(); }

void PhysicsWorld::SetPlainStepping(bool plain) { impl_->state.SetPlain(plain); }
std::vector<uint32_t> PhysicsWorld::StateBits() const { return impl_->state.StateBits(); }

void PhysicsWorld::Add(Collider* collider) { impl_->state.Add(collider); }
void PhysicsWorld::Remove(Collider* collider) { impl_->state.Remove(collider); }
void PhysicsWorld::Add(Rigidbody* body) { impl_->state.Add(body); }
void PhysicsWorld::Remove(Rigidbody* body) { impl_->state.Remove(body); }
void PhysicsWorld::Add(CharacterJoint* joint) { impl_->state.Add(joint); }
void PhysicsWorld::Remove(CharacterJoint* joint) { impl_->state.Remove(joint); }

}  // namespace platform

#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

struct PhysicsWorld::Impl {
    Vector3 gravity{0, -9.81f, 0};
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterJoint*> joints;
};

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveAll(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().Module<PhysicsWorld>(); }
PhysicsWorld* PhysicsWorld::Find() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float) {}
void PhysicsWorld::SceneUnloaded() {}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const Vector3& gravity) { impl_->gravity = gravity; }

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray&, float, uint32_t, QueryTriggerInteraction) const {
    return {};
}

std::vector<Collider*> PhysicsWorld::colliders() const { return impl_->colliders; }

void PhysicsWorld::Add(Collider* collider) { AddOnce(impl_->colliders, collider); }
void PhysicsWorld::Remove(Collider* collider) { RemoveAll(impl_->colliders, collider); }
void PhysicsWorld::Add(Rigidbody* body) { AddOnce(impl_->bodies, body); }
void PhysicsWorld::Remove(Rigidbody* body) { RemoveAll(impl_->bodies, body); }
void PhysicsWorld::Add(CharacterJoint* joint) { AddOnce(impl_->joints, joint); }
void PhysicsWorld::Remove(CharacterJoint* joint) { RemoveAll(impl_->joints, joint); }

}  // namespace platform

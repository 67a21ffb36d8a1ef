/*
 * Forwards the static physics and layer calls to the current engine's PhysicsWorld, looked up
 * afresh on each call and made if there is none yet. Raycast and GetMask add a little work of
 * their own on top of RaycastAll and NameToLayer.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"

namespace platform {

Vector3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::SetGravity(const Vector3& gravity) { PhysicsWorld::Current().SetGravity(gravity); }

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld::Current().RaycastAll(ray, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    const std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance, layerMask, triggers);
    if (hits.empty()) return false;
    // Hits come nearest first, so the front one is the answer; on a miss the caller's hit is left
    // untouched.
    hit = hits.front();
    return true;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    PhysicsWorld::Current().layers().SetCollides(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !PhysicsWorld::Current().layers().Collides(layerA, layerB);
}

int LayerMask::NameToLayer(const char* name) { return PhysicsWorld::Current().layers().NameToLayer(name); }

const char* LayerMask::LayerToName(int layer) { return PhysicsWorld::Current().layers().LayerToName(layer).c_str(); }

uint32_t LayerMask::GetMask(std::initializer_list<const char*> names) {
    uint32_t mask = 0;
    for (const char* name : names) {
        const int layer = NameToLayer(name);
        // A name that yields a negative index adds no bit; names on layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace platform

#pragma once
// The game's view of physics: ray casts and layer settings, reached without naming the world.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ray.h"

namespace platform {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

enum class QueryTriggerInteraction { Collide, Ignore };

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;  // [Units: world units] from the ray's origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, or null
    Transform* transform = nullptr;  // the attached body's transform, else the collider's
};

// One point where two colliders touch, seen from the receiver's side.
struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // points from the other collider towards the receiving one
    float separation = 0;     // [Units: world units] negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a component learns when one of its object's colliders begins to touch another.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's attached body, or null
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other body's transform, else the other collider's
    Vector3 relativeVelocity{0, 0, 0};  // [Units: world units/s] the other's velocity minus the receiver's
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

struct Physics {
    static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast" (layer 2).
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);

    // All colliders the ray passes through within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITY,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = INFINITY,
                                              uint32_t layerMask = kDefaultRaycastLayers) {
        return RaycastAll(Ray(origin, direction), maxDistance, layerMask);
    }
    // The nearest hit only.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY,
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

// Layer masks by name, as the game writes them: LayerMask::GetMask({"Default", "Ground"}).
struct LayerMask {
    static int NameToLayer(const char* name);
    static const char* LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<const char*> names);
};

}  // namespace platform

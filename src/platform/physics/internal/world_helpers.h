/*
 * Splits a transform matrix into what a Bullet pose can hold and what it cannot: PoseOf keeps
 * position and rotation, while ScaleOf returns the scale, which has to go into the shapes' sizes.
 * ProxyOf leads from a Bullet object back to its bookkeeping and relies on the user pointer set
 * when the object was made. Nothing here keeps state.
 */
#pragma once
// Small pieces the parts of the world's bookkeeping share: matrices to Bullet poses, slot
// look-ups and how a component is named in a warning.
#include <string>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/internal/bullet_math.h"
#include "platform/physics/internal/world_state.h"

namespace platform::physics_internal {

inline Proxy* ProxyOf(const btCollisionObject* object) { return static_cast<Proxy*>(object->getUserPointer()); }

// Column lengths lose the sign: a scale of -2 reads as 2.
inline Vector3 ScaleOf(const Matrix4& m) {
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

// The tolerance grows with a: at 2 it is about 2e-5.
inline bool SameScale(const Vector3& a, const Vector3& b) {
    const Vector3 d = glm::abs(a - b);
    return d.x <= 1e-5f * std::abs(a.x) + 1e-7f && d.y <= 1e-5f * std::abs(a.y) + 1e-7f &&
           d.z <= 1e-5f * std::abs(a.z) + 1e-7f;
}

inline Quaternion RotationOf(const Matrix4& m) {
    Vector3 x(m[0]), y(m[1]), z(m[2]);
    const auto unit = [](const Vector3& v, const Vector3& fallback) {
        const float length = glm::length(v);
        return length > 1e-12f ? v / length : fallback;
    };
    x = unit(x, axis::kRight);
    y = unit(y, axis::kUp);
    z = unit(z, axis::kForward);
    // A mirrored matrix is no rotation and has no quaternion, so one axis is flipped back first.
    if (glm::dot(glm::cross(x, y), z) < 0) x = -x;
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

inline btTransform PoseOf(const Matrix4& m, const Vector3& localOffset = Vector3(0)) {
    return ToBt(Vector3(m * Vector4(localOffset, 1.0f)), RotationOf(m));
}

inline std::string Where(const Component& component) {
    return Concat(component.TypeName(), " on '", component.gameObject()->Path(), "'");
}

template <class Slot, class Key>
Slot* Lookup(const std::unordered_map<const Key*, Slot*>& map, const Key* key) {
    // A null key and an unknown one both give null.
    if (!key) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace platform::physics_internal

/*
 * Stores a box as center and half size, and derives its corners when asked. Growing it goes
 * through the corners: Encapsulate takes the outer minimum and maximum and rebuilds the box with
 * FromMinMax.
 */
#pragma once
// An axis-aligned box in world space, as colliders and renderers report their extent.
#include <algorithm>

#include "platform/core/math.h"

namespace platform {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size along each axis; [Limits: >= 0]

    Bounds() = default;
    Bounds(const Vector3& boxCenter, const Vector3& size) : center(boxCenter), extents(size * 0.5f) {}
    // Each part of low must not exceed that of high, or the extents turn negative.
    static Bounds FromMinMax(const Vector3& low, const Vector3& high) { return Bounds((low + high) * 0.5f, high - low); }

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }

    bool Contains(const Vector3& point) const {
        const Vector3 low = min(), high = max();
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z &&
               point.z <= high.z;
    }
    // Touching counts: on one axis, centers 3 apart with extents 1 and 2 meet, since 3 <= 3.
    bool Intersects(const Bounds& other) const {
        const Vector3 d = glm::abs(center - other.center);
        const Vector3 reach = extents + other.extents;
        return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
    }
    // A default box is the point at the origin, so growing one keeps the origin inside.
    void Encapsulate(const Vector3& point) { *this = FromMinMax(glm::min(min(), point), glm::max(max(), point)); }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
    }
};

}  // namespace platform

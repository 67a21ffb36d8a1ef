#pragma once
// Rays and planes: the geometry behind picking, ray casts and screen-to-world conversions.
#include <cmath>

#include "platform/core/math.h"

namespace platform {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length; the constructor normalises it

    Ray() = default;
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(glm::normalize(towards)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0;       // [Units: world units] signed offset of the plane from the origin

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(glm::normalize(inNormal)), distance(-glm::dot(normal, inPoint)) {}
    Plane(const Vector3& inNormal, float d) : normal(glm::normalize(inNormal)), distance(d) {}

    // Where the ray meets the plane. True with `enter` the distance along the ray when it meets
    // it in front of its origin. False when it runs parallel (enter = 0) or the plane lies
    // behind it (enter = the negative distance back to the plane).
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = glm::dot(ray.direction, normal);
        const float height = -glm::dot(ray.origin, normal) - distance;
        if (std::abs(along) < 1e-7f) {
            enter = 0;
            return false;
        }
        enter = height / along;
        return enter > 0;
    }
};

}  // namespace platform

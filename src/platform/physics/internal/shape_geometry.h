#pragma once
// Exact geometry of the primitive shapes in world space: bounds, closest points and ray hits.
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/math.h"
#include "platform/core/ray.h"

namespace platform::physics_internal {

// A box in a rotated frame without scale.
struct OrientedBox {
    Vector3 center;
    Quaternion rotation;
    Vector3 halfExtents;
};

struct Ball {
    Vector3 center;
    float radius;
};

// A capsule as the segment a-b swept by a ball.
struct SweptSegment {
    Vector3 a, b;
    float radius;
};

struct RayContact {
    float distance = 0;
    Vector3 normal{0, 0, 0};
};

Bounds BoundsOf(const OrientedBox& box);
Vector3 ClosestPoint(const OrientedBox& box, const Vector3& position);
Vector3 ClosestPoint(const Ball& ball, const Vector3& position);
Vector3 ClosestPoint(const SweptSegment& capsule, const Vector3& position);
Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& position);

// Where the ray enters the shape within maxDistance. A ray that starts inside does not hit.
bool Intersect(const Ray& ray, const OrientedBox& box, float maxDistance, RayContact& hit);
bool Intersect(const Ray& ray, const Ball& ball, float maxDistance, RayContact& hit);
bool Intersect(const Ray& ray, const SweptSegment& capsule, float maxDistance, RayContact& hit);

// Twelve triangles, wound counter-clockwise seen from outside.
void AppendTriangles(const OrientedBox& box, std::vector<Vector3>& vertices, std::vector<int>& indices);

}  // namespace platform::physics_internal

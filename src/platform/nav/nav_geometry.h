#pragma once
// What a navigation bake reads: world-space triangles that may be walked on, and solid boxes
// that block the surface. The ground under an obstacle box is carved out and its top is never
// walkable, whatever its height, so enemies run around obstacles instead of over them.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct NavObstacleBox {
    Vector3 center{0, 0, 0};       // [Units: m] world space
    Vector3 halfExtents{0, 0, 0};  // [Units: m] along the box's own axes [Limits: >= 0]
    Quaternion rotation = IdentityRotation();
};

struct NavGeometry {
    std::vector<Vector3> vertices;  // [Units: m] world space
    // Three per triangle, into `vertices`. A triangle is walked on from the side that
    // (b - a) x (c - a) points to, so a floor's normal must point up.
    std::vector<int> indices;
    std::vector<NavObstacleBox> obstacles;

    // A solid box whose faces are baked like any other triangles, wound outwards: its top is
    // walkable where flat enough.
    void AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = IdentityRotation());
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    void AddObstacle(const Vector3& center, const Vector3& halfExtents,
                     const Quaternion& rotation = IdentityRotation());

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Empty when the geometry can be baked; otherwise what is wrong and where, e.g.
    // "triangle 3 uses vertex 12, but there are 8 vertices".
    std::string Problem() const;
};

}  // namespace platform

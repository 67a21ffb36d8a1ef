#pragma once
// What a navigation bake reads, in world space: solid boxes and triangles that may be walked
// on, and obstacle boxes that block the surface. The ground under an obstacle is carved out
// and its top is never walkable, whatever its height, so enemies run around obstacles
// instead of over them.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct NavBox {
    Vector3 center{0, 0, 0};       // [Units: world units] world space
    Vector3 halfExtents{0, 0, 0};  // [Units: world units] along the box's own axes [Limits: >= 0]
    Quaternion rotation = IdentityRotation();
};

struct NavGeometry {
    std::vector<Vector3> vertices;  // [Units: world units] world space
    // Three per triangle, into `vertices`. A triangle is walked on from the side that
    // (b - a) x (c - a) points to, so a floor's normal must point up.
    std::vector<int> indices;
    // Solid boxes, walkable on top where the top is flat enough: the ground segments. Baked
    // voxel by voxel, far cheaper than their faces as triangles.
    std::vector<NavBox> solids;
    std::vector<NavBox> obstacles;

    void AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = IdentityRotation());
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    void AddObstacle(const Vector3& center, const Vector3& halfExtents,
                     const Quaternion& rotation = IdentityRotation());

    bool empty() const { return indices.empty() && solids.empty(); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Empty when the geometry can be baked; otherwise what is wrong and where, e.g.
    // "triangle 3 uses vertex 12, but there are 8 vertices".
    std::string Problem() const;
};

}  // namespace platform

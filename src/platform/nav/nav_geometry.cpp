#include "platform/nav/nav_geometry.h"

#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(const Vector3& v) { return Concat("(", v.x, ", ", v.y, ", ", v.z, ")"); }

// Corner i takes +x when bit 0 is set, +y with bit 1, +z with bit 2.
Vector3 BoxCorner(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation, int i) {
    const Vector3 local((i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                        (i & 4) ? halfExtents.z : -halfExtents.z);
    return center + rotation * local;
}

}  // namespace

void NavGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    const int first = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

void NavGeometry::AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    const int first = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) vertices.push_back(BoxCorner(center, halfExtents, rotation, i));
    // Two triangles per face, by corner bits: -x, +x, -y, +y, -z, +z.
    static const int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& face : kFaces) {
        indices.insert(indices.end(), {first + face[0], first + face[1], first + face[2]});
        indices.insert(indices.end(), {first + face[0], first + face[2], first + face[3]});
    }
}

void NavGeometry::AddObstacle(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    obstacles.push_back({center, halfExtents, rotation});
}

std::string NavGeometry::Problem() const {
    if (indices.size() % 3 != 0) {
        return Concat(indices.size(), " triangle indices is not a whole number of triangles");
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsFinite(vertices[i])) return Concat("vertex ", i, " is not a finite point: ", Describe(vertices[i]));
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
            return Concat("triangle ", i / 3, " uses vertex ", indices[i], ", but there are ", vertices.size(),
                          " vertices");
        }
    }
    for (size_t i = 0; i < obstacles.size(); ++i) {
        const NavObstacleBox& box = obstacles[i];
        if (!IsFinite(box.center) || !IsFinite(box.halfExtents)) {
            return Concat("obstacle ", i, " has a centre ", Describe(box.center), " and half extents ",
                          Describe(box.halfExtents), " that are not all finite");
        }
        if (box.halfExtents.x < 0 || box.halfExtents.y < 0 || box.halfExtents.z < 0) {
            return Concat("obstacle ", i, " has negative half extents ", Describe(box.halfExtents));
        }
    }
    return {};
}

}  // namespace platform

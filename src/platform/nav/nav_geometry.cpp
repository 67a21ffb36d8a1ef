/*
 * Collects the shapes for a navigation bake and checks them before use. The Add methods append
 * without checking, so bad input stays in the lists until Problem is called. Problem then reports
 * the first fault it meets, going through indices, vertices, solids and obstacles in that order.
 * The web backend's Bake calls it before reading vertices through the indices, which it does
 * unchecked.
 */
#include "platform/nav/nav_geometry.h"

#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(const Vector3& v) { return Concat("(", v.x, ", ", v.y, ", ", v.z, ")"); }

std::string BoxProblem(const char* kind, size_t i, const NavBox& box) {
    const Quaternion& q = box.rotation;
    // One test covers the whole rotation, since a NaN or infinity in any component leaves the sum
    // non-finite.
    if (!IsFinite(box.center) || !IsFinite(box.halfExtents) || !std::isfinite(q.w + q.x + q.y + q.z)) {
        return Concat(kind, " ", i, " has a centre ", Describe(box.center), ", half extents ",
                      Describe(box.halfExtents), " or rotation that are not all finite");
    }
    // Comes after the finite test because NaN < 0 is false and would slip through here. Zero
    // extents pass, so a flat box is accepted.
    if (box.halfExtents.x < 0 || box.halfExtents.y < 0 || box.halfExtents.z < 0) {
        return Concat(kind, " ", i, " has negative half extents ", Describe(box.halfExtents));
    }
    return {};
}

}  // namespace

void NavGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Taken before the pushes: with 6 vertices stored, the new triangle gets indices 6, 7, 8.
    // Corners are never shared with earlier triangles.
    const int first = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

void NavGeometry::AddBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    solids.push_back({center, halfExtents, rotation});
}

void NavGeometry::AddObstacle(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation) {
    obstacles.push_back({center, halfExtents, rotation});
}

// Geometry with nothing in it passes; callers test empty() separately.
std::string NavGeometry::Problem() const {
    if (indices.size() % 3 != 0) {
        return Concat(indices.size(), " triangle indices is not a whole number of triangles");
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsFinite(vertices[i])) return Concat("vertex ", i, " is not a finite point: ", Describe(vertices[i]));
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
            // Three indices make a triangle, so a bad index at i = 10 is reported as triangle 3.
            return Concat("triangle ", i / 3, " uses vertex ", indices[i], ", but there are ", vertices.size(),
                          " vertices");
        }
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        if (std::string problem = BoxProblem("box", i, solids[i]); !problem.empty()) return problem;
    }
    for (size_t i = 0; i < obstacles.size(); ++i) {
        if (std::string problem = BoxProblem("obstacle", i, obstacles[i]); !problem.empty()) return problem;
    }
    return {};
}

}  // namespace platform

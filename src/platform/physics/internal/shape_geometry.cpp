/*
 * Answers geometric questions about oriented boxes, balls and capsules given in world space:
 * bounds, closest points, ray entry and triangles. The capsule functions build on the ball ones,
 * and boxes are handled in their own frame, where they are axis-aligned. Ray tests report the
 * first entry from outside, treat a start inside as a miss and write `hit` only on success. They
 * expect a ray direction of unit length, so that distances along the ray are in world units.
 */
#include "platform/physics/internal/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::physics_internal {

Bounds BoundsOf(const OrientedBox& box) {
    const glm::mat3 r = glm::mat3_cast(box.rotation);
    Vector3 extents(0);
    // Column r[axis] is the box's axis in world space, and its absolute parts say how far the box
    // reaches along each world axis. Half extents (2, 1, 1) turned 45 degrees about z give 2 *
    // 0.707 + 1 * 0.707 = 2.12 in x.
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(r[axis]) * box.halfExtents[axis];
    Bounds out;
    out.center = box.center;
    out.extents = extents;
    return out;
}

Vector3 ClosestPoint(const OrientedBox& box, const Vector3& position) {
    const Vector3 local = glm::inverse(box.rotation) * (position - box.center);
    const Vector3 clamped = glm::clamp(local, -box.halfExtents, box.halfExtents);
    // Nothing was clamped, so the point is inside or on the surface. The input is returned as it
    // came, free of rounding from turning it there and back.
    if (clamped == local) return position;
    return box.center + box.rotation * clamped;
}

Vector3 ClosestPoint(const Ball& ball, const Vector3& position) {
    const Vector3 offset = position - ball.center;
    const float distance = glm::length(offset);
    // Also catches a position at the very centre, where the division below would be by zero.
    if (distance <= ball.radius) return position;
    return ball.center + offset * (ball.radius / distance);
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& position) {
    const Vector3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    // Both ends coincide, as for a capsule no taller than its width, and there is no direction to
    // project on.
    if (lengthSquared <= 0) return a;
    const float t = std::clamp(glm::dot(position - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

Vector3 ClosestPoint(const SweptSegment& capsule, const Vector3& position) {
    // The capsule's nearest ball is the one centred on the nearest point of its segment.
    return ClosestPoint(Ball{ClosestOnSegment(capsule.a, capsule.b, position), capsule.radius}, position);
}

// Cuts the ray with the three pairs of parallel faces; it is inside the box from the latest entry
// to the earliest exit. With half extents 1, a ray from x = -5 along +x enters at 4, leaves at 6
// and gets normal -x.
bool Intersect(const Ray& ray, const OrientedBox& box, float maxDistance, RayContact& hit) {
    const Quaternion toLocal = glm::inverse(box.rotation);
    const Vector3 origin = toLocal * (ray.origin - box.center);
    const Vector3 direction = toLocal * ray.direction;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float h = box.halfExtents[axis];
        // The ray runs parallel to these faces: outside them it can never hit, between them they
        // set no limit. This also avoids dividing by almost zero.
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < -h || origin[axis] > h) return false;
            continue;
        }
        float t0 = (-h - origin[axis]) / direction[axis];
        float t1 = (h - origin[axis]) / direction[axis];
        float sign = -1;  // entering through the face facing -axis
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, t1);
    }
    // No axis is set when the direction is zero. An entry behind the origin means that the ray
    // starts inside or the box lies behind it.
    if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return false;
    Vector3 localNormal(0);
    localNormal[enterAxis] = enterSign;
    hit.distance = enter;
    hit.normal = box.rotation * localNormal;
    return true;
}

bool Intersect(const Ray& ray, const Ball& ball, float maxDistance, RayContact& hit) {
    const Vector3 offset = ray.origin - ball.center;
    const float c = glm::dot(offset, offset) - ball.radius * ball.radius;
    if (c <= 0) return false;  // starts inside
    // The quadratic leaves out the direction's squared length, which is taken to be 1. From 5 away
    // towards a ball of radius 1: b = -5, c = 24, discriminant 1, so t = 5 - 1 = 4.
    const float b = glm::dot(offset, ray.direction);
    const float discriminant = b * b - c;
    // From outside, a positive b means that the ray is moving away from the centre.
    if (b > 0 || discriminant < 0) return false;
    const float t = -b - std::sqrt(discriminant);
    if (t > maxDistance) return false;
    // Rounding can put an entry close to the surface slightly below zero.
    hit.distance = std::max(t, 0.0f);
    hit.normal = glm::normalize(ray.GetPoint(hit.distance) - ball.center);
    return true;
}

bool Intersect(const Ray& ray, const SweptSegment& capsule, float maxDistance, RayContact& hit) {
    const Vector3 inside = ClosestOnSegment(capsule.a, capsule.b, ray.origin);
    if (glm::distance(inside, ray.origin) <= capsule.radius) return false;
    bool found = false;
    RayContact best;
    best.distance = std::numeric_limits<float>::infinity();
    const auto consider = [&](const RayContact& candidate) {
        if (candidate.distance < best.distance) {
            best = candidate;
            found = true;
        }
    };
    RayContact cap;
    // Both caps are tested as whole balls. The halves inside the cylinder do no harm, because a
    // ray from outside meets the capsule's outer surface first and the nearest candidate wins.
    if (Intersect(ray, Ball{capsule.a, capsule.radius}, maxDistance, cap)) consider(cap);
    if (Intersect(ray, Ball{capsule.b, capsule.radius}, maxDistance, cap)) consider(cap);
    // The cylinder between the caps: solve |(o + t d - a) x axis| = r for the segment's span.
    const Vector3 ab = capsule.b - capsule.a;
    const float length = glm::length(ab);
    if (length > 1e-7f) {
        const Vector3 axis = ab / length;
        const Vector3 oa = ray.origin - capsule.a;
        const Vector3 dPerp = ray.direction - axis * glm::dot(ray.direction, axis);
        const Vector3 oPerp = oa - axis * glm::dot(oa, axis);
        const float qa = glm::dot(dPerp, dPerp);
        const float qb = glm::dot(dPerp, oPerp);
        const float qc = glm::dot(oPerp, oPerp) - capsule.radius * capsule.radius;
        const float discriminant = qb * qb - qa * qc;
        // With qa near zero the ray runs along the axis and can enter only through a cap.
        if (qa > 1e-12f && discriminant >= 0) {
            const float t = (-qb - std::sqrt(discriminant)) / qa;
            const float along = glm::dot(oa + ray.direction * t, axis);
            // The equation describes an endless cylinder, so hits beyond either end of the segment
            // are dropped and left to the caps.
            if (t >= 0 && t <= maxDistance && along >= 0 && along <= length) {
                const Vector3 point = ray.GetPoint(t);
                consider({t, glm::normalize(point - (capsule.a + axis * along))});
            }
        }
    }
    if (found) hit = best;
    return found;
}

void AppendTriangles(const OrientedBox& box, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    // The vectors may already hold other shapes, so the indices are offset past their vertices.
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the side on x, y and z: corner 5 is (+, -, +).
        const Vector3 corner((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        vertices.push_back(box.center + box.rotation * (corner * box.halfExtents));
    }
    // Two triangles per face, in the order -z, +z, -y, +y, -x, +x, with corners counter-clockwise
    // seen from outside. The numbers rely on the corner order above.
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& face : kFaces) {
        for (int corner : face) indices.push_back(base + corner);
    }
}

}  // namespace platform::physics_internal

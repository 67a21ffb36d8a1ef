#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {
namespace {

uint64_t nextColliderSequence = 1;

float LargestAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// A box in a rotated frame without scale: what every primitive reduces to for bounds,
// closest points and triangles.
struct OrientedBox {
    Vector3 center;
    Quaternion rotation;
    Vector3 halfExtents;
};

Bounds BoundsOf(const OrientedBox& box) {
    const glm::mat3 r = glm::mat3_cast(box.rotation);
    Vector3 extents(0);
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(r[axis]) * box.halfExtents[axis];
    Bounds out;
    out.center = box.center;
    out.extents = extents;
    return out;
}

Vector3 ClosestOnBox(const OrientedBox& box, const Vector3& position) {
    const Vector3 local = glm::inverse(box.rotation) * (position - box.center);
    const Vector3 clamped = glm::clamp(local, -box.halfExtents, box.halfExtents);
    if (clamped == local) return position;
    return box.center + box.rotation * clamped;
}

void AppendBoxTriangles(const OrientedBox& box, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        vertices.push_back(box.center + box.rotation * (corner * box.halfExtents));
    }
    // Two triangles per face, wound counter-clockwise seen from outside.
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& face : kFaces) {
        for (int corner : face) indices.push_back(base + corner);
    }
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& position) {
    const Vector3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    if (lengthSquared <= 0) return a;
    const float t = std::clamp(glm::dot(position - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

Vector3 ClosestOnBall(const Vector3& center, float radius, const Vector3& position) {
    const Vector3 offset = position - center;
    const float distance = glm::length(offset);
    if (distance <= radius) return position;
    return center + offset * (radius / distance);
}

}  // namespace

// ---- Collider ----

Collider::Collider() : sequence_(nextColliderSequence++) {}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkChanged();
}

void Collider::SetCenter(const Vector3& center) {
    center_ = center;
    MarkChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent()) {
        if (Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>(); body && body->enabled()) return body;
    }
    return nullptr;
}

Matrix4 Collider::shapeToWorld() const { return glm::translate(transform()->localToWorldMatrix(), center_); }

void Collider::Fields(FieldVisitor& f) {
    f("isTrigger", isTrigger_);
    f("center", center_);
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(this); }

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(this);
}

// ---- BoxCollider ----

namespace {
OrientedBox WorldBox(const Transform& t, const Vector3& center, const Vector3& size) {
    const Vector3 scale = t.lossyScale();
    return {t.TransformPoint(center), t.rotation(), glm::abs(size * scale) * 0.5f};
}
}  // namespace

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    MarkChanged();
}

Bounds BoxCollider::bounds() const { return BoundsOf(WorldBox(*transform(), center(), size_)); }

Vector3 BoxCollider::ClosestPoint(const Vector3& position) const {
    return ClosestOnBox(WorldBox(*transform(), center(), size_), position);
}

void BoxCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    AppendBoxTriangles(WorldBox(*transform(), center(), size_), vertices, indices);
}

void BoxCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("size", size_);
}

// ---- SphereCollider ----

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
}

float SphereCollider::worldRadius() const {
    const Vector3 scale = transform()->lossyScale();
    return std::abs(radius_) * std::max(LargestAbs(scale.x, scale.y), std::abs(scale.z));
}

Bounds SphereCollider::bounds() const {
    Bounds out;
    out.center = transform()->TransformPoint(center());
    out.extents = Vector3(worldRadius());
    return out;
}

Vector3 SphereCollider::ClosestPoint(const Vector3& position) const {
    return ClosestOnBall(transform()->TransformPoint(center()), worldRadius(), position);
}

void SphereCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const OrientedBox box{transform()->TransformPoint(center()), transform()->rotation(), Vector3(worldRadius())};
    AppendBoxTriangles(box, vertices, indices);
}

void SphereCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("radius", radius_);
}

// ---- CapsuleCollider ----

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    MarkChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    MarkChanged();
}

CapsuleCollider::Segment CapsuleCollider::worldSegment() const {
    const Transform& t = *transform();
    const Vector3 scale = t.lossyScale();
    const int along = direction_;
    const float radialScale = LargestAbs(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    const float radius = std::abs(radius_) * radialScale;
    const float halfHeight = std::max(std::abs(height_ * scale[along]) * 0.5f, radius);
    Vector3 localAxis(0);
    localAxis[along] = 1;
    const Vector3 worldAxis = t.rotation() * localAxis;
    const Vector3 middle = t.TransformPoint(center());
    const float reach = halfHeight - radius;
    return {middle - worldAxis * reach, middle + worldAxis * reach, radius};
}

Bounds CapsuleCollider::bounds() const {
    const Segment s = worldSegment();
    return Bounds::FromMinMax(glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius));
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& position) const {
    const Segment s = worldSegment();
    return ClosestOnBall(ClosestOnSegment(s.a, s.b, position), s.radius, position);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const Segment s = worldSegment();
    Vector3 halfExtents(s.radius);
    halfExtents[direction_] = s.radius + glm::length(s.b - s.a) * 0.5f;
    const OrientedBox box{(s.a + s.b) * 0.5f, transform()->rotation(), halfExtents};
    AppendBoxTriangles(box, vertices, indices);
}

void CapsuleCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("radius", radius_);
    f("height", height_);
    f("direction", direction_);
}

REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);

}  // namespace platform

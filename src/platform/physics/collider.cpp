/*
 * Works out world-space geometry for box, sphere and capsule colliders from their local sizes and
 * the object's current transform, afresh on each call, so a moved or rescaled object needs no
 * update here. Each shape converts itself to an oriented box, ball or swept segment and leaves the
 * mathematics to the shape_geometry functions. Raycast is the shared entry point: it calls the
 * shape's IntersectRay and fills in the hit. Setters bump a revision for the physics world, which
 * colliders join in OnEnable and leave in OnDisable.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/physics/internal/shape_geometry.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

using physics_internal::Ball;
using physics_internal::OrientedBox;
using physics_internal::RayContact;
using physics_internal::SweptSegment;

namespace {

// Counts up and never hands a number back, so creation order stays comparable after other
// colliders are destroyed.
uint64_t nextColliderSequence = 1;

float LargestAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// The centre goes through the full transform, but halfExtents is used as given, so callers must
// apply the object's scale to it first.
OrientedBox WorldBox(const Transform& t, const Vector3& center, const Vector3& halfExtents) {
    return {t.TransformPoint(center), t.rotation(), halfExtents};
}

}  // namespace

// ---- Collider ----

Collider::Collider() : sequence_(nextColliderSequence++) {}

void Collider::SetTrigger(bool trigger) {
    // Setting the flag to its present value leaves the revision alone, so the world sees no
    // change.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkChanged();
}

void Collider::SetCenter(const Vector3& center) {
    center_ = center;
    MarkChanged();
}

// Walks up from the collider's own object on every call, so the answer follows reparenting and
// bodies being switched on or off. A disabled body is passed over and the search goes on to the
// parents.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent()) {
        if (Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>(); body && body->enabled()) return body;
    }
    return nullptr;
}

// Leaves `hit` untouched on a miss. On a hit, `transform` is that of the rigid body when there is
// one, so a collider on a child object reports the body's object; `collider` still tells which
// shape was struck.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    RayEntry entry{};
    if (!IntersectRay(ray, maxDistance, entry)) return false;
    hit.distance = entry.distance;
    hit.point = ray.GetPoint(entry.distance);
    hit.normal = entry.normal;
    hit.collider = const_cast<Collider*>(this);
    hit.rigidbody = attachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : transform();
    return true;
}

void Collider::Fields(FieldVisitor& f) {
    f("isTrigger", isTrigger_);
    f("center", center_);
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(this); }

void Collider::OnDisable() {
    // The world is looked up with Find and checked for null, so a collider can be disabled when
    // there is no world to leave.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->Remove(this);
}

// ---- BoxCollider ----

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    MarkChanged();
}

// The absolute value keeps the half extents positive under a mirrored scale: size 2 with scale -3
// gives 3. A negative one would turn the box's lower and upper faces round.
Vector3 BoxCollider::worldHalfExtents() const { return glm::abs(size_ * transform()->lossyScale()) * 0.5f; }

Bounds BoxCollider::bounds() const {
    return physics_internal::BoundsOf(WorldBox(*transform(), center(), worldHalfExtents()));
}

Vector3 BoxCollider::ClosestPoint(const Vector3& position) const {
    return physics_internal::ClosestPoint(WorldBox(*transform(), center(), worldHalfExtents()), position);
}

void BoxCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    physics_internal::AppendTriangles(WorldBox(*transform(), center(), worldHalfExtents()), vertices, indices);
}

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const {
    RayContact contact;
    if (!physics_internal::Intersect(ray, WorldBox(*transform(), center(), worldHalfExtents()), maxDistance,
                                     contact)) {
        return false;
    }
    entry = {contact.distance, contact.normal};
    return true;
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
    // Absolute values let negative scales count by their size: radius 0.5 under scale (1, -4, 2)
    // gives 2.
    return std::abs(radius_) * std::max(LargestAbs(scale.x, scale.y), std::abs(scale.z));
}

Bounds SphereCollider::bounds() const {
    Bounds out;
    out.center = transform()->TransformPoint(center());
    // A ball looks the same from every side, so rotation plays no part and the extents equal the
    // radius on each axis.
    out.extents = Vector3(worldRadius());
    return out;
}

Vector3 SphereCollider::ClosestPoint(const Vector3& position) const {
    return physics_internal::ClosestPoint(Ball{transform()->TransformPoint(center()), worldRadius()}, position);
}

void SphereCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    // The box is turned with the object, so these triangles can reach outside the axis-aligned box
    // from bounds().
    physics_internal::AppendTriangles(WorldBox(*transform(), center(), Vector3(worldRadius())), vertices, indices);
}

bool SphereCollider::IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const {
    RayContact contact;
    if (!physics_internal::Intersect(ray, Ball{transform()->TransformPoint(center()), worldRadius()}, maxDistance,
                                     contact)) {
        return false;
    }
    entry = {contact.distance, contact.normal};
    return true;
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
    // An axis outside the range goes to the nearest valid one, so 5 becomes 2.
    direction_ = std::clamp(axis, 0, 2);
    MarkChanged();
}

CapsuleCollider::Segment CapsuleCollider::worldSegment() const {
    const Transform& t = *transform();
    const Vector3 scale = t.lossyScale();
    // Clamped again because Fields hands out direction_ directly, without passing through
    // SetDirection, and the value indexes vectors below.
    const int along = std::clamp(direction_, 0, 2);
    // The radius takes the larger scale of the two axes across the capsule. For direction 1 the
    // remainders pick axes 2 and 0.
    const float radius = std::abs(radius_) * LargestAbs(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    // Never less than the radius, so `reach` cannot go negative. Height 2 and radius 0.5 at scale
    // 1 give half height 1 and end points 0.5 either side of the middle; height 0.6 is raised to
    // half height 0.5, both end points coincide and the capsule is a sphere.
    const float halfHeight = std::max(std::abs(height_ * scale[along]) * 0.5f, radius);
    Vector3 localAxis(0);
    localAxis[along] = 1;
    // Only the rotation is applied, which keeps the axis at unit length; the scale is already in
    // `reach`.
    const Vector3 worldAxis = t.rotation() * localAxis;
    const Vector3 middle = t.TransformPoint(center());
    const float reach = halfHeight - radius;
    return {middle - worldAxis * reach, middle + worldAxis * reach, radius};
}

Bounds CapsuleCollider::bounds() const {
    const Segment s = worldSegment();
    // The capsule is a ball swept from a to b, so the box around both end points, grown by the
    // radius, encloses it exactly.
    return Bounds::FromMinMax(glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius));
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& position) const {
    const Segment s = worldSegment();
    return physics_internal::ClosestPoint(SweptSegment{s.a, s.b, s.radius}, position);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    const Segment s = worldSegment();
    Vector3 halfExtents(s.radius);
    // Half the segment plus one cap: with end points 1 apart and radius 0.5 this is 1, half the
    // full length.
    halfExtents[std::clamp(direction_, 0, 2)] = s.radius + glm::length(s.b - s.a) * 0.5f;
    physics_internal::AppendTriangles(OrientedBox{(s.a + s.b) * 0.5f, transform()->rotation(), halfExtents}, vertices,
                                      indices);
}

bool CapsuleCollider::IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const {
    const Segment s = worldSegment();
    RayContact contact;
    if (!physics_internal::Intersect(ray, SweptSegment{s.a, s.b, s.radius}, maxDistance, contact)) return false;
    entry = {contact.distance, contact.normal};
    return true;
}

void CapsuleCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("radius", radius_);
    f("height", height_);
    f("direction", direction_);
}

// Only the concrete shapes are registered; Collider is abstract and cannot be created by itself.
REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);

}  // namespace platform

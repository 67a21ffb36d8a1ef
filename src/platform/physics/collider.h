#pragma once
// Colliders: the shapes that take part in physics, trigger volumes and queries. A collider
// belongs to the nearest rigid body on its object or a parent; without one it is static.
// Changes made during play (trigger flag, size, centre, enabling) take effect at the next
// physics step.
#include <cstdint>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace platform {

class Rigidbody;

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    Collider();

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape in the object's local frame.
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& center);

    virtual Shape shape() const = 0;
    // World-space box around the shape, scale and rotation included.
    virtual Bounds bounds() const = 0;
    // The point of the shape nearest to `position` (world space); the position itself when
    // it lies inside or on the surface.
    virtual Vector3 ClosestPoint(const Vector3& position) const = 0;
    // Appends the shape's surface as world-space triangles (three indices each, into `vertices`).
    // Spheres and capsules come out as the oriented box around them.
    virtual void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const = 0;
    // Where the ray enters this collider within maxDistance; a ray starting inside misses.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // The rigid body this collider moves with: the nearest one on its object or a parent;
    // null for a static collider.
    Rigidbody* attachedRigidbody() const;

    // Taking part in physics: enabled, on an active object in the scene.
    bool participates() const { return isActiveAndEnabled(); }
    // Order of creation, for delivering events the same way on every run.
    uint64_t sequence() const { return sequence_; }
    // Bumped by every change that the physics world must pick up.
    uint32_t revision() const { return revision_; }

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void MarkChanged() { ++revision_; }
    struct RayEntry {
        float distance;
        Vector3 normal;
    };
    virtual bool IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const = 0;

private:
    bool isTrigger_ = false;
    Vector3 center_{0, 0, 0};  // [Units: local units of the object]
    uint64_t sequence_ = 0;
    uint32_t revision_ = 0;
};

class BoxCollider final : public Collider {
public:
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& size);
    // The box in world space: centre, rotation and half extents with the object's scale applied.
    Vector3 worldHalfExtents() const;

    Shape shape() const override { return Shape::Box; }
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    void Fields(FieldVisitor& f) override;

protected:
    bool IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const override;

private:
    Vector3 size_{1, 1, 1};  // [Units: local units] [Limits: >= 0 on each axis]
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // Radius in world units: scaled by the largest axis of the object's scale.
    float worldRadius() const;

    Shape shape() const override { return Shape::Sphere; }
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    void Fields(FieldVisitor& f) override;

protected:
    bool IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const override;

private:
    float radius_ = 0.5f;  // [Units: local units] [Limits: >= 0]
};

class CapsuleCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // Full length from cap to cap, caps included; a height below twice the radius gives a sphere.
    float height() const { return height_; }
    void SetHeight(float height);
    // The axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void SetDirection(int axis);

    // The end points of the capsule's inner segment and its radius, in world space.
    struct Segment {
        Vector3 a, b;
        float radius;
    };
    Segment worldSegment() const;

    Shape shape() const override { return Shape::Capsule; }
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    void Fields(FieldVisitor& f) override;

protected:
    bool IntersectRay(const Ray& ray, float maxDistance, RayEntry& entry) const override;

private:
    float radius_ = 0.5f;  // [Units: local units] [Limits: >= 0]
    float height_ = 2.0f;  // [Units: local units] [Limits: >= 0]
    int direction_ = 1;    // [Limits: 0, 1 or 2]
};

}  // namespace platform

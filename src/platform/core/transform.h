#pragma once
// Position, rotation and scale of a game object relative to its parent, with the world pose
// cached and recomputed only after something above it moved.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // Local pose, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& position);
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalScale(const Vector3& scale);
    void SetLocalPose(const Vector3& position, const Quaternion& rotation);
    // The same for a writer that has normalised the rotation itself with glm::normalize, as
    // the setters above do: a pose shared by many rigs is normalised once, not once per rig.
    void SetNormalizedLocalRotation(const Quaternion& normalized);
    void SetNormalizedLocalPose(const Vector3& position, const Quaternion& normalized);

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return ToEuler(rotation()); }
    // The world scale as far as a scale vector can express it (exact without skewed parents).
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 forward() const { return rotation() * axis::kForward; }
    Vector3 right() const { return rotation() * axis::kRight; }
    Vector3 up() const { return rotation() * axis::kUp; }

    const Matrix4& localToWorldMatrix() const;
    // Counts the times the world matrix was worked out anew: whoever remembers it can tell
    // later whether this transform, or one above it, was moved since.
    uint32_t worldVersion() const {
        localToWorldMatrix();
        return worldVersion_;
    }
    // Grows with every change of the local position, the local scale or the parent of any
    // transform below this one, never with a turn (nor with this one's own change): while it
    // stands, everything below keeps its distance from this transform.
    uint32_t shapeRevisionBelow() const { return shapeRevisionBelow_; }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }
    void Translate(const Vector3& worldOffset) { SetPosition(position() + worldOffset); }
    // Turns about a world axis through the object's position.
    void Rotate(const Vector3& worldAxis, float degrees);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // The direct child with this name; "a/b" walks down one name per segment.
    Transform* Find(std::string_view path) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform* ancestor) const;

    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    // A null parent makes the object a root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);

private:
    friend class GameObject;
    friend class Scene;
    friend class CloneSession;
    friend class ObjectSet;

    void MarkDirty();
    void ShapeChanged();
    void AttachChild(Transform* child, int index = -1);
    void DetachChild(Transform* child);

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};

    // Invariant: a dirty transform has only dirty descendants, so marking can stop early.
    mutable bool worldDirty_ = true;
    mutable Matrix4 localToWorld_{1.0f};
    mutable uint32_t worldVersion_ = 0;
    uint32_t shapeRevisionBelow_ = 0;
};

}  // namespace platform

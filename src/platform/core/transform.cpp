#include "platform/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace platform {
namespace {


struct Decomposed {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Splits an affine matrix into translation, rotation and scale. A negative determinant is
// carried by the x scale, so mirrored objects stay mirrored.
Decomposed Decompose(const Matrix4& m) {
    Decomposed out;
    out.position = Vector3(m[3]);
    Vector3 x(m[0]), y(m[1]), z(m[2]);
    out.scale = {glm::length(x), glm::length(y), glm::length(z)};
    if (glm::dot(glm::cross(x, y), z) < 0) out.scale.x = -out.scale.x;
    const auto safe = [](float s) { return std::abs(s) < 1e-12f ? 1.0f : s; };
    glm::mat3 basis(x / safe(out.scale.x), y / safe(out.scale.y), z / safe(out.scale.z));
    out.rotation = glm::normalize(glm::quat_cast(basis));
    return out;
}

}  // namespace

// The setters leave the cached world pose alone when handed the pose already held (an
// animation holding a key writes the same values every frame): the matrix would come out the
// same, and the unchanged world version lets bounds and physics skip their work too. The
// comparison is of bits, so that even a zero's sign change is taken.
namespace {
template <typename V>
bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}
// Translation, rotation and scale put straight into their columns: the same values as
// translate * rotate * scale through full 4x4 products, without multiplying by their ones and zeros.
Matrix4 LocalMatrixOf(const Transform& t) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation());
    const Vector3& s = t.localScale();
    const Vector3& p = t.localPosition();
    return Matrix4(Vector4(r[0] * s.x, 0), Vector4(r[1] * s.y, 0), Vector4(r[2] * s.z, 0), Vector4(p, 1));
}

// Four floats that stay in one vector register. Through glm's four-float columns the compiler
// stored each column of the product in pieces and read it back whole, a stalled store per
// column; lane by lane the arithmetic here is the same.
using Lanes = float __attribute__((vector_size(16)));

Lanes LanesOf(const Vector4& column) {
    Lanes lanes;
    std::memcpy(&lanes, &column, sizeof lanes);
    return lanes;
}

// AffineProduct(parentWorld, LocalMatrixOf(t)) into `out`, term for term in the same order,
// without the local matrix's round trip through memory.
void ComposeWorld(const Matrix4& parentWorld, const Transform& t, Matrix4& out) {
    const glm::mat3 r = glm::mat3_cast(t.localRotation());
    const Vector3& s = t.localScale();
    const Vector3& p = t.localPosition();
    const Lanes a0 = LanesOf(parentWorld[0]);
    const Lanes a1 = LanesOf(parentWorld[1]);
    const Lanes a2 = LanesOf(parentWorld[2]);
    const Lanes a3 = LanesOf(parentWorld[3]);
    const auto axis = [&](int i, const Vector3& local) {
        Lanes column = a0 * local.x + a1 * local.y + a2 * local.z;
        column[3] = 0;
        std::memcpy(&out[i], &column, sizeof column);
    };
    axis(0, r[0] * s.x);
    axis(1, r[1] * s.y);
    axis(2, r[2] * s.z);
    const Lanes origin = a0 * p.x + a1 * p.y + a2 * p.z + a3;
    std::memcpy(&out[3], &origin, sizeof origin);
}

}  // namespace

void Transform::SetLocalPosition(const Vector3& position) {
    if (SameBits(localPosition_, position)) return;
    localPosition_ = position;
    ShapeChanged();
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    const Quaternion normalized = glm::normalize(rotation);
    if (SameBits(localRotation_, normalized)) return;
    localRotation_ = normalized;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    if (SameBits(localScale_, scale)) return;
    localScale_ = scale;
    ShapeChanged();
    MarkDirty();
}

void Transform::SetLocalPose(const Vector3& position, const Quaternion& rotation) {
    const Quaternion normalized = glm::normalize(rotation);
    if (SameBits(localPosition_, position) && SameBits(localRotation_, normalized)) return;
    if (!SameBits(localPosition_, position)) ShapeChanged();
    localPosition_ = position;
    localRotation_ = normalized;
    MarkDirty();
}


const Matrix4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        if (parent_) {
            ComposeWorld(parent_->localToWorldMatrix(), *this, localToWorld_);
        } else {
            localToWorld_ = LocalMatrixOf(*this);
        }
        worldDirty_ = false;
        ++worldVersion_;
    }
    return localToWorld_;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vector3(localToWorldMatrix()[3]);
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    return glm::normalize(parent_->rotation() * localRotation_);
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Decompose(localToWorldMatrix()).scale;
}

void Transform::SetPosition(const Vector3& position) {
    if (!parent_) {
        SetLocalPosition(position);
        return;
    }
    SetLocalPosition(Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(position, 1.0f)));
}

void Transform::SetRotation(const Quaternion& rotation) {
    if (!parent_) {
        SetLocalRotation(rotation);
        return;
    }
    SetLocalRotation(glm::inverse(parent_->rotation()) * rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(world, 1.0f));
}

void Transform::Rotate(const Vector3& worldAxis, float degrees) {
    if (glm::dot(worldAxis, worldAxis) < 1e-12f) return;
    SetRotation(glm::angleAxis(degrees * kDeg2Rad, glm::normalize(worldAxis)) * rotation());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->children_) {
            if (child->gameObject_->name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return gameObject_->RootIndex();
    const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Parenting under oneself or a descendant would make a cycle: a broken contract.
    assert(!newParent || !newParent->IsChildOf(this));
    if (newParent && newParent->IsChildOf(this)) return;

    const Matrix4 world = localToWorldMatrix();
    gameObject_->WillChangeParent(newParent);
    if (parent_) parent_->DetachChild(this);
    if (newParent) newParent->AttachChild(this);
    if (worldPositionStays) {
        const Matrix4 local = newParent ? glm::inverse(newParent->localToWorldMatrix()) * world : world;
        const Decomposed pose = Decompose(local);
        localPosition_ = pose.position;
        localRotation_ = pose.rotation;
        localScale_ = pose.scale;
    }
    MarkDirty();
    gameObject_->DidChangeParent();
}

void Transform::ShapeChanged() {
    for (Transform* above = parent_; above; above = above->parent_) ++above->shapeRevisionBelow_;
}

void Transform::MarkDirty() {
    if (worldDirty_) return;
    worldDirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::AttachChild(Transform* child, int index) {
    child->parent_ = this;
    child->ShapeChanged();
    if (index < 0 || index >= childCount()) {
        children_.push_back(child);
    } else {
        children_.insert(children_.begin() + index, child);
    }
}

void Transform::DetachChild(Transform* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->ShapeChanged();
    child->parent_ = nullptr;
}

}  // namespace platform

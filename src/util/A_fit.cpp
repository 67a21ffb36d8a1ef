// Fitting a box collider to the meshes below an object.
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "util/A.h"

namespace {
// A renderer's bounds keep the pose of the last frame drawn; these follow the pose set just now.
platform::Bounds CurrentBounds(platform::Renderer& renderer) {
    renderer.Prepare();
    return renderer.bounds();
}
}  // namespace

platform::BoxCollider* A::FitColliderToChildren(platform::GameObject* parentObject, bool skinMesh) {
    if (!parentObject) return nullptr;
    platform::Transform* t = parentObject->transform();
    // Measured with the object at the origin, unrotated and unscaled: world bounds are then
    // bounds in the object's own frame.
    const platform::Vector3 position = t->position();
    const platform::Vector3 euler = t->eulerAngles();
    const platform::Vector3 scale = t->localScale();
    t->SetPosition({0, 0, 0});
    t->SetEulerAngles({0, 0, 0});
    t->SetLocalScale({1, 1, 1});

    auto* collider = parentObject->GetComponent<platform::BoxCollider>();
    if (!collider) collider = parentObject->AddComponent<platform::BoxCollider>();
    platform::Bounds box({0, 0, 0}, {0, 0, 0});
    if (!skinMesh) {
        for (platform::MeshRenderer* mesh : parentObject->GetComponentsInChildren<platform::MeshRenderer>()) {
            box.Encapsulate(CurrentBounds(*mesh));
        }
    } else if (auto* skinned = parentObject->GetComponentInChildren<platform::SkinnedMeshRenderer>()) {
        box.Encapsulate(CurrentBounds(*skinned));
    }
    collider->SetCenter(box.center);
    collider->SetSize(box.extents * 2.0f);

    t->SetPosition(position);
    t->SetEulerAngles(euler);
    t->SetLocalScale(scale);
    return collider;
}

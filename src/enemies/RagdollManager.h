#pragma once
// Drops a humanoid character into its ragdoll and, when it is allowed to, gets him up again
// once the body lies still: the root is moved under the fallen hips and turned along the
// body, a get-up animation for lying on the back or the belly starts, and the frozen fallen
// pose fades into the animated one over half a second.
//
// The bones' rigid parts are switched with RigidComponent's operations, the same ones the
// runner's own ragdoll uses.
#include <string>
#include <vector>

#include "enemies/RagdollState.h"
#include "enemies/TransformComponent.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "player/RigidComponent.h"

namespace platform {
class Animator;
class Rigidbody;
class Transform;
}  // namespace platform

class RagdollManager : public platform::Component {
public:
    RagdollManager();

    void Fields(platform::FieldVisitor& f) override;
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Sets every part free with the velocity `vel` [Units: world units/s] and switches the
    // animation off. With isGetUp set the character waits to lie still and then gets up;
    // otherwise he stays a ragdoll.
    void RagdollIn(const platform::Vector3& vel);

    // Read-only views for inspection.
    RagdollState state() const { return _state; }
    const std::vector<RigidComponent>& rigids() const { return _rigids; }
    const std::vector<TransformComponent>& transforms() const { return _transforms; }

    // Whether a fallen body gets up again; a template choice, left false by the code.
    bool isGetUp = false;

private:
    void RagdollOut();
    void GetUp();
    void MoveNodeWithoutChildren(const platform::Vector3& shiftPos);
    float GetDistanceToFloor(float currentY) const;
    bool CheckIfLieOnBack() const;
    platform::Vector3 GetRagdollDirection() const;
    void CollectTransforms(platform::Transform* node);

    std::string _animationGetUpFromBelly;
    std::string _animationGetUpFromBack;
    platform::Ref<platform::Animator> _anim;
    std::vector<RigidComponent> _rigids;
    std::vector<TransformComponent> _transforms;
    RagdollState _state = RagdollState::Animated;
    platform::Ref<platform::Transform> _hipsTransform;
    platform::Ref<platform::Rigidbody> _hipsTransformRigid;
    float _ragdollingEndTime = 0;  // [Units: s since the game started] when the get-up began
    static constexpr float RagdollToAnimBlendTime = 0.5f;  // [Units: s]
    platform::Vector3 _storedHipsPosition{0, 0, 0};
    platform::Vector3 _storedHipsPositionPrivAnim{0, 0, 0};
    platform::Vector3 _storedHipsPositionPrivBlend{0, 0, 0};
};

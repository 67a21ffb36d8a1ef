#pragma once
// The player's character: runs and steers while the finger is held, carries the hang points
// the enemies climb onto, throws them all off at once, jumps down from one segment onto the
// next, turns and dances at the finish, and falls as a ragdoll when he dies.
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "player/Character.h"
#include "player/RigidComponent.h"

namespace platform {
class CapsuleCollider;
struct Collision;
}  // namespace platform

class HangPoint;

class Player : public Character {
public:
    // The runner's fixed tunables; his speed is a field the scene sets.
    static constexpr float kCorridorHalfWidth = 5;  // [Units: world units] his x stays within ± this
    static constexpr float kMaxYaw = 60;            // [Units: degrees] the steering's turn either side
    static constexpr float kKnockback = 2.5f;       // [Units: 1/s] death velocity per unit of offset from the killer
    static constexpr float kBlendDuration = 0.05f;  // [Units: s] of a "HangCount" blend
    static constexpr float kJumpDuration = 1.1f;    // [Units: s] of the jump down
    static constexpr float kJumpDistance = 22;      // [Units: world units] the running speed times the duration
    static constexpr float kJumpCurveEnd = 3.8f;    // the jump curve's time at landing
    static constexpr float kFinishTurnDuration = 0.65f;  // [Units: s] of the half turn at the finish

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    // Starts a 0.05 s blend of "HangCount" to target (0.05 per hanging enemy). Blends are not
    // merged: each call runs its own, and the last to run in a frame wins.
    void RunBlend(float target);
    // The death sequence: stops a jump, frees the ragdoll and gives every bone `vel`
    // [Units: world units/s], then ends the game if it is being played.
    void Dead(platform::Vector3 vel);
    // The finish turn: face back down the course, then dance.
    void Dancing();

    // The free hang point nearest to an enemy at `enemyPos` (the earlier one on a tie), or
    // null when every point is taken. It does not claim the point: the enemy does that.
    HangPoint* GetHangPoint(platform::Vector3 enemyPos);
    // Throws off every hanging enemy: a medium haptic, the explosion event (when someone hangs
    // and listens), a full health bar and the run blend back to light.
    void ExplosionEnemies();
    // The jump down onto the next segment, unless one is already under way.
    void JumpDown();

    // The ragdoll: at rest (false) or free (true), and one velocity for every bone.
    void ActivateRagdollParts(bool activate);
    void ApplyVelocity(platform::Vector3 predieVelocity);
    platform::Routine FixTransformAndEnableJoint(RigidComponent joint);

    // The drag anchor and the pointer, in viewport units, and whether the pointer was held
    // in the last frame the controller ran.
    platform::Vector2 startMouse{0, 0};
    platform::Vector2 currentMouse{0, 0};
    bool holding = false;
    float speed = 20;  // [Units: world units/s] forward running speed
    const int hangCountID = platform::Animator::StringToHash("HangCount");
    const int jumpID = platform::Animator::StringToHash("Jump");
    const int danceID = platform::Animator::StringToHash("Dance");
    std::vector<platform::Ref<HangPoint>> HangPoints;
    // Steering is off from the jump's start until the jump animation state is left.
    bool isJumpDown = false;
    // Height above the take-off point [Units: world units] over curve time 0..3.8; its end
    // value should land the runner on the next segment, 10 units lower.
    platform::AnimationCurve jumpCurve;
    platform::RoutineHandle jumpRoutine;
    std::vector<RigidComponent> _rigids;
    platform::Ref<platform::CapsuleCollider> capsuleCollider;

private:
    void Controller();
    // Running into an obstacle or a standing brick: the hit seen and heard, then the death.
    void HitAndDie(const platform::Collision& collision, platform::Vector3 vel);
    platform::Routine RunAnimition(float target);
    platform::Routine Jump();
    platform::Routine RotateToCamera();
};

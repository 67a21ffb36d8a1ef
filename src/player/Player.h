#pragma once
// The player's character. This holds what the game flow and the HUD call (death, the finish
// turn, the run blend); running, steering, jumping and the ragdoll build on it.
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "player/Character.h"

namespace platform {
class CapsuleCollider;
}

class Player : public Character {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    // Starts a 0.05 s blend of "HangCount" to target (0.05 per hanging enemy).
    void RunBlend(float target);
    // The death sequence; vel is the velocity the body is given.
    void Dead(platform::Vector3 vel);
    // The finish turn: face back down the course, then dance.
    void Dancing();

    float speed = 20;  // [Units: world units/s]
    const int hangCountID = platform::Animator::StringToHash("HangCount");
    const int jumpID = platform::Animator::StringToHash("Jump");
    const int danceID = platform::Animator::StringToHash("Dance");
    bool isJumpDown = false;
    platform::RoutineHandle jumpRoutine;
    platform::Ref<platform::CapsuleCollider> capsuleCollider;

private:
    platform::Routine RunAnimition(float target);
    platform::Routine RotateToCamera();
};

/*
 * Drives the runner frame by frame: Update steers and moves him while the pointer is held, and
 * coroutines carry the jump, the run blend and the finish turn over several frames. isDead and
 * isJumpDown gate the steering; a jump raises the second, while both a death and the finish turn
 * raise the first. A deadly collision goes through HitAndDie, which plays the feedback, to Dead,
 * which hands the skeleton to the physics. Start has to collect the bones first, because the
 * ragdoll calls work on that list.
 */
#include "player/Player.h"

#include <algorithm>
#include <limits>

#include "camera/CameraShake.h"
#include "flow/GameController.h"
#include "flow/GameEvents.h"
#include "level/LevelManager.h"
#include "pickups/Brick.h"
#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "platform/input/input_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_settings.h"
#include "player/HangPoint.h"
#include "player/HitFeedback.h"
#include "player/SquashStretch.h"
#include "player/Steering.h"
#include "services/GameSound.h"
#include "services/Haptics.h"
#include "ui/CanvasController.h"

REGISTER_COMPONENT(Player);
// Nothing in the game throws the enemies off by itself; a control in the scene may.
REGISTER_METHOD(Player, ExplosionEnemies);

using platform::Quaternion;
using platform::Vector3;

void Player::Fields(platform::FieldVisitor& f) {
    f("speed", speed);
    f("HangPoints", HangPoints);
    f("jumpCurve", jumpCurve);
}

void Player::Start() {
    // The course's painted lines mark how far he can steer.
    platform::RenderSettings::SetGroundLineX(kCorridorHalfWidth);
    capsuleCollider = GetComponent<platform::CapsuleCollider>();
    // Every bone's body below the character, not the one that carries his capsule.
    for (platform::Rigidbody* body : GetComponentsInChildren<platform::Rigidbody>()) {
        if (body->gameObject() != gameObject()) _rigids.emplace_back(body);
    }
    // Bones rest as kinematic bodies with trigger colliders until Dead frees them.
    ActivateRagdollParts(false);
}

void Player::Update() {
    // Level end counts as well, so he can still be run then; during a jump or once isDead is set,
    // other code moves him.
    if ((GameController::IsPlaying() || GameController::IsLevelEnd()) && !isDead && !isJumpDown) Controller();
}

void Player::Controller() {
    if (platform::Input::pointerHeld()) {
        transform()->SetRotation(DragTurn(startMouse, currentMouse, holding, transform()->rotation(), kMaxYaw));
        // The turn comes first, so this step follows the new heading; at speed 20 a frame of 0.05
        // s covers 1 unit.
        Vector3 position = transform()->position() + transform()->forward() * platform::Time::deltaTime() * speed;
        // Only x is limited, so pressing against the edge at 5 still carries him forward along z.
        position.x = std::clamp(position.x, -kCorridorHalfWidth, kCorridorHalfWidth);
        transform()->SetPosition(position);
        if (anim && !anim->GetBool(runID)) anim->SetBool(runID, true);
    } else if (holding) {
        holding = false;
    }
    if (platform::Input::pointerReleased() && anim && anim->GetBool(runID)) anim->SetBool(runID, false);
}

void Player::RunBlend(float target) { StartCoroutine(RunAnimition(target)); }

platform::Routine Player::RunAnimition(float target) {
    const float duration = kBlendDuration;
    const float start = anim ? anim->GetFloat(hangCountID) : 0.0f;
    float i = 0;
    while (i < duration) {
        // With frames of 0.02 s, a blend from 0 to 0.1 passes through 0, 0.04 and 0.08.
        if (anim) anim->SetFloat(hangCountID, start + (target - start) * i / duration);
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    // The loop ends short of the target, so the exact value is set here.
    if (anim) anim->SetFloat(hangCountID, target);
}

void Player::OnCollisionEnter(const platform::Collision& collision) {
    platform::GameObject* other = collision.gameObject;
    if (!other) return;
    // Points from the struck object to the runner, so he is thrown away from it: 2 units apart
    // gives 5 units/s.
    const auto knockback = [&] { return (transform()->position() - other->transform()->position()) * kKnockback; };
    if (other->CompareTag("Obstacle")) HitAndDie(collision, knockback());
    if (other->CompareTag("Brick")) {
        // A brick knocked away by an enemy is harmless; one without its component has never fallen.
        const Brick* brick = other->GetComponent<Brick>();
        if (!brick || !brick->isFalled) HitAndDie(collision, knockback());
    }
}

void Player::HitAndDie(const platform::Collision& collision, Vector3 vel) {
    // Has to be tested before Dead raises the flag; a later blow skips the feedback but still
    // reaches Dead.
    if (!isDead) {
        if (HitFeedback* feedback = GetComponent<HitFeedback>()) {
            // Where they touched; without contact points, halfway between the two.
            const Vector3 at = collision.contacts.empty()
                                   ? (transform()->position() + collision.gameObject->transform()->position()) * 0.5f
                                   : collision.contacts.front().point;
            feedback->Hit(at);
        }
    }
    Dead(vel);
}

void Player::Dead(Vector3 vel) {
    isDead = true;
    // A jump left running would go on writing his position every frame.
    jumpRoutine.Stop();
    if (capsuleCollider) capsuleCollider->SetEnabled(false);
    ActivateRagdollParts(true);
    // From here physics alone moves the skeleton.
    if (anim) anim->SetEnabled(false);
    // Comes after the activation, which has just made the bones non-kinematic.
    ApplyVelocity(vel);
    if (GC) GC->GameOver();
}

void Player::ActivateRagdollParts(bool activate) { RigidComponent::ActivateRagdollParts(*this, _rigids, activate); }

void Player::ApplyVelocity(Vector3 predieVelocity) { RigidComponent::ApplyVelocity(_rigids, predieVelocity); }

platform::Routine Player::FixTransformAndEnableJoint(RigidComponent joint) {
    return RigidComponent::FixTransformAndEnableJoint(joint);
}

HangPoint* Player::GetHangPoint(Vector3 enemyPos) {
    float best = std::numeric_limits<float>::max();
    HangPoint* result = nullptr;
    for (const platform::Ref<HangPoint>& point : HangPoints) {
        if (!point) continue;
        const float d = glm::distance(point->transform()->position(), enemyPos);
        // The strict comparison is what keeps the earlier of two equally near points.
        if (d < best && !point->isUse) {
            result = point.get();
            best = d;
        }
    }
    return result;
}

void Player::ExplosionEnemies() {
    if (GC && GC->haptics) GC->haptics->HapticVibrate(2);
    GameSound::Play("land");
    CameraShake::KickView(CameraShake::Kick::Landing);
    if (SquashStretch* body = GetComponent<SquashStretch>()) body->Land();
    // Each hanging enemy's handler kills it and sets blend and bar from the smaller count;
    // the full bar and the light run below then overwrite both.
    GameEvents* events = GameEvents::Ins();
    if (GC && GC->LM && !GC->LM->hangEnemies.empty() && events && !events->OnEnemyExplosion.empty()) {
        events->OnEnemyExplosion();
    }
    if (GC && GC->CC) GC->CC->HealthBar(1);
    RunBlend(0);
}

void Player::JumpDown() {
    // The handle lets Dead stop the jump. Without this check a second call would replace it with
    // that of a routine that returns at once, and the running jump could no longer be stopped.
    if (!isJumpDown) jumpRoutine = StartCoroutine(Jump());
}

platform::Routine Player::Jump() {
    if (isJumpDown) co_return;
    if (anim) anim->SetTrigger(jumpID);
    GameSound::Play("jump", 0.7f);
    if (SquashStretch* body = GetComponent<SquashStretch>()) body->TakeOff();
    // This routine never clears the flag, so reaching the landing point does not by itself bring
    // steering back.
    isJumpDown = true;
    const float duration = kJumpDuration;
    const float distance = kJumpDistance;
    const float curveEnd = kJumpCurveEnd;
    const Vector3 takeOff = transform()->position();
    float i = 0;
    while (i < duration) {
        const Vector3 at = transform()->position();
        // Height and z are worked out from the take-off point rather than added up, so the path
        // does not depend on the frame rate. Halfway, at 0.55 s, he is 11 units on and the curve
        // is read at 1.9. x is read back each frame and left as it is.
        transform()->SetPosition({at.x, takeOff.y + jumpCurve.Evaluate(curveEnd * i / duration),
                                  takeOff.z + distance * i / duration});
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    if (GC && GC->jumpDownPS) {
        const platform::Transform* effect = GC->jumpDownPS.get();
        platform::Instantiate(effect->gameObject(), transform()->position(), effect->rotation());
    }
    // Land exactly on the curve's end height; z stays where the last frame put it.
    const Vector3 at = transform()->position();
    transform()->SetPosition({at.x, takeOff.y + jumpCurve.Evaluate(curveEnd), at.z});
}

void Player::Dancing() { StartCoroutine(RotateToCamera()); }

platform::Routine Player::RotateToCamera() {
    if (platform::GameObject* camera = platform::GameObject::FindWithTag("MainCamera")) {
        if (platform::Transform* first = camera->transform()->GetChild(0)) first->gameObject()->SetActive(false);
    }
    // No death here: the flag stops Update from steering against the turn and silences the
    // footsteps, while the ragdoll stays at rest.
    isDead = true;
    const float duration = kFinishTurnDuration;
    const Quaternion start = transform()->rotation();
    // A half turn: back down the course, toward the camera that stopped at the finish.
    const Quaternion target = platform::Euler(0, 180, 0);
    float i = 0;
    while (i < duration) {
        // Blends from the rotation he had at the start, so 0.325 s of the 0.65 s is the halfway
        // point.
        transform()->SetRotation(Nlerp(start, target, i / duration));
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    transform()->SetRotation(target);
    if (anim) {
        // Controller, which otherwise clears this on release, no longer runs once isDead is set.
        anim->SetBool(runID, false);
        anim->SetTrigger(danceID);
    }
}

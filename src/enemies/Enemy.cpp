/*
 * Drives one enemy through chasing, climbing, riding and being thrown off, with isFollow, isHang
 * and isDead as its state. Update takes a hang point from the player, steers the agent towards it
 * and, once close, claims it and starts Hang. Hang glides the enemy onto the point, attaches it
 * there and subscribes it to the explosion event. Trigger hits and that event lead to Dead, which
 * undoes the claim, the attachment and the subscription and leaves the body to physics. Nothing
 * resets isHang or isDead, so an enemy climbs at most once.
 */
#include "enemies/Enemy.h"

#include <algorithm>

#include "camera/CameraShake.h"
#include "flow/GameController.h"
#include "flow/GameEvents.h"
#include "level/LevelManager.h"
#include "pickups/Brick.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "services/GameSound.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "player/HangPoint.h"
#include "player/Player.h"
#include "services/Haptics.h"
#include "ui/CanvasController.h"

REGISTER_COMPONENT(Enemy);

namespace {

constexpr float kChaseRange = 25;  // [Units: world units] runner distance that starts a chase
constexpr float kClaimRange = 6;   // [Units: world units] runner distance that starts the climb
constexpr float kGlide = 0.3f;     // [Units: s] time to glide onto the hang point
constexpr float kKnockSpeed = 10;  // velocity per unit of offset when thrown off

// Normalised linear blend, along the shorter arc.
platform::Quaternion Nlerp(platform::Quaternion a, platform::Quaternion b, float t) {
    // A quaternion and its negative are the same rotation, so flipping one changes only the path
    // taken. The blend shortens the result, hence the normalising.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

void Enemy::Fields(platform::FieldVisitor& f) {
    f("agent", agent);
    f("deadColor", deadColor);
}

void Enemy::Start() {
    propBlock = platform::MaterialPropertyBlock();
    // The renderer is looked for on the first child only; without one the enemy still works but
    // never changes colour.
    if (transform()->childCount() > 0) rend = transform()->GetChild(0)->gameObject()->GetComponent<platform::Renderer>();
    // Starting from the renderer's own overrides keeps them when the dead colour goes on.
    if (rend) rend->GetPropertyBlock(propBlock);
    rb = GetComponent<platform::Rigidbody>();
    collide = GetComponent<platform::Collider>();
    // The component found here replaces whatever the agent field was loaded with.
    agent = GetComponent<platform::NavMeshAgent>();
    if (agent) agent->SetEnabled(true);
}

void Enemy::Update() {
    Player* player = GC ? GC->PC.get() : nullptr;
    if ((GameController::IsPlaying() || GameController::IsLevelEnd()) && !isHang && !isDead && player) {
        const platform::Vector3 here = transform()->position();
        const float d = glm::distance(here, player->transform()->position());
        bool follow = false;
        // An enemy in range that gets no hang point stays idle and asks again on the next frame.
        if (d <= kChaseRange && !isFollow) {
            hangPoint = player->GetHangPoint(here);
            if (hangPoint) {
                isFollow = true;
                follow = true;
            }
        } else if (d >= kChaseRange) {
            if (isFollow) {
                isFollow = false;
                if (hangPoint) hangPoint->isUse = false;
                StopPlayer();
            }
        } else {
            follow = true;  // within range and already chasing
        }
        if (follow && hangPoint) {
            // Points are not reserved while chased: whoever gets close first takes it.
            if (hangPoint->isUse) {
                StopPlayer();
                isFollow = false;
            }
            // Must come before SetDestination, because it switches the agent back on if StopPlayer
            // had turned it off.
            RunAnimation();
            if (agent) agent->SetDestination(hangPoint->transform()->position());
            if (d < kClaimRange && isFollow) {
                // The rider is registered at the claim, before the glide; RiderLanded reports the
                // arrival later. Setting isUse in the same step turns away enemies that update
                // after this one, and isHang keeps this block from starting a second Hang.
                if (GC->LM) GC->LM->AddRider(this);
                hangPoint->isUse = true;
                hangRoutine = StartCoroutine(Hang());
                isHang = true;
                isFollow = false;
            }
        }
    }
    if (GameController::IsCompleted() || GameController::IsGameOver()) StopPlayer();
}

// Changes only what is still on, so Update can call it every frame after the level has ended.
void Enemy::StopPlayer() {
    if (anim && anim->GetBool(runID)) anim->SetBool(runID, false);
    if (agent && agent->enabled()) agent->SetEnabled(false);
}

void Enemy::RunAnimation() {
    if (anim && !anim->GetBool(runID)) anim->SetBool(runID, true);
    if (agent && !agent->enabled()) agent->SetEnabled(true);
}

platform::Routine Enemy::Hang() {
    const float dur = kGlide;
    // With the agent on, it would compete with the glide for the transform. Switching it off also
    // makes an obstacle deadly from here on, since HitObstacle tests it.
    if (agent) agent->SetEnabled(false);
    if (anim) anim->SetTrigger(hangID);
    const platform::Vector3 prvPos = transform()->position();
    const platform::Quaternion prvRot = transform()->rotation();
    float i = 0;
    while (i < dur) {
        const float f = std::clamp(i / dur, 0.0f, 1.0f);
        if (hangPoint) {
            platform::Transform* target = hangPoint->transform();
            // The start pose is fixed but the target is read anew each frame, because the runner
            // keeps moving. At i = 0.15 the enemy is half way to wherever the point is by then.
            transform()->SetPosition(prvPos + (target->position() - prvPos) * f);
            transform()->SetRotation(Nlerp(prvRot, target->rotation(), f));
        }
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    if (GC && GC->haptics) GC->haptics->HapticVibrate(1);
    GameSound::Play("grab", 0.7f);
    if (hangPoint) {
        platform::Transform* target = hangPoint->transform();
        // The loop ends before f reaches 1, so this step closes the last gap. The enemy becomes a
        // sibling of the hang point, not its child, and copying the point's local pose puts it
        // exactly there.
        transform()->SetParent(target->parent(), true);
        transform()->SetLocalPose(target->localPosition(), target->localRotation());
    }
    if (GC && GC->LM) GC->LM->RiderLanded();
    // Subscribed only after attaching, so an enemy still gliding does not react to the explosion.
    if (GC && GC->GE) GC->GE->OnEnemyExplosion.Add<Enemy, &Enemy::Explosion>(this);
}

void Enemy::OnTriggerEnter(platform::Collider& other) {
    if (isDead) return;
    platform::GameObject* hit = other.gameObject();
    if (hit->CompareTag("Obstacle")) {
        const platform::Vector3 p = transform()->position();
        // The throw points away from the touched surface and grows with the distance to it: 0.5
        // units give a speed of 5.
        HitObstacle((p - other.ClosestPoint(p)) * kKnockSpeed);
    }
    if (hit->CompareTag("Brick") && !isDead) {
        if (GC && GC->haptics) GC->haptics->HapticVibrate(1);
        const platform::Vector3 p = transform()->position();
        const platform::Vector3 toBrick = hit->transform()->position() - p;
        if (Brick* brick = hit->GetComponent<Brick>()) {
            const float len = glm::length(toBrick);
            // The brick flies at a fixed speed of 10 whatever the distance. The length test avoids
            // dividing by zero when both positions coincide.
            brick->Fall(len > 0 ? toBrick / len * kKnockSpeed : platform::Vector3(0, 0, 0));
        }
        // Unlike an obstacle, a brick kills a chaser as well, whatever its agent is doing.
        Dead((p - other.ClosestPoint(p)) * kKnockSpeed);
    }
}

void Enemy::HitObstacle(platform::Vector3 other) {
    // A chaser (agent on) shrugs the obstacle off; a rider or a stopped one is knocked off.
    if (!agent || !agent->enabled()) {
        Dead(other);
        CameraShake::KickView(CameraShake::Kick::Knock);
    }
    if (GC && GC->haptics) GC->haptics->HapticVibrate(1);
}

void Enemy::Explosion() {
    // Riders fly outwards from the runner, one 1.5 units to his left at 15 units/s to the left.
    // Without a player the offset is zero and the enemy just drops free.
    const platform::Vector3 centre = GC && GC->PC ? GC->PC->transform()->position() : transform()->position();
    Dead((transform()->position() - centre) * kKnockSpeed);
}

void Enemy::Dead(platform::Vector3 vel) {
    GameSound::Play("knock", 0.8f);
    isDead = true;
    // Killed mid-glide: the routine never attaches nor subscribes.
    if (hangRoutine) hangRoutine.Stop();
    if (GC && GC->GE) GC->GE->OnEnemyExplosion.Remove<Enemy, &Enemy::Explosion>(this);
    transform()->SetParent(nullptr, true);
    // Also reached by enemies that never claimed a point, such as a chaser hitting a brick, so
    // they are not necessarily registered as riders.
    if (GC && GC->LM) GC->LM->RemoveRider(this);
    SetDeadColor();
    if (hangPoint) hangPoint->isUse = false;
    // The body must stop being kinematic before it gets its velocity, as a kinematic one is not
    // moved by physics. Turning the trigger off makes it collide as a solid.
    if (rb) rb->SetKinematic(false);
    if (collide) collide->SetTrigger(false);
    if (rb) rb->SetVelocity(vel);
}

void Enemy::SetDeadColor() {
    // The colour shows only once the block is handed back to the renderer.
    propBlock.SetColor("_Color", deadColor);
    if (rend) rend->SetPropertyBlock(propBlock);
}

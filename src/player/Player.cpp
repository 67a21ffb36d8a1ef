#include "player/Player.h"

#include "flow/GameController.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"

REGISTER_COMPONENT(Player);

using platform::Quaternion;
using platform::Vector3;

void Player::Fields(platform::FieldVisitor& f) { f("speed", speed); }

void Player::Start() { capsuleCollider = GetComponent<platform::CapsuleCollider>(); }

void Player::RunBlend(float target) { StartCoroutine(RunAnimition(target)); }

platform::Routine Player::RunAnimition(float target) {
    const float duration = 0.05f;
    const float start = anim ? anim->GetFloat(hangCountID) : 0.0f;
    float i = 0;
    while (i < duration) {
        if (anim) anim->SetFloat(hangCountID, start + (target - start) * i / duration);
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    if (anim) anim->SetFloat(hangCountID, target);
}

void Player::Dead(Vector3 vel) {
    isDead = true;
    jumpRoutine.Stop();
    if (capsuleCollider) capsuleCollider->SetEnabled(false);
    // The ragdoll takes over here once the body parts are wired: parts freed, then given vel.
    (void)vel;
    if (anim) anim->SetEnabled(false);
    if (GC) GC->GameOver();
}

void Player::Dancing() { StartCoroutine(RotateToCamera()); }

platform::Routine Player::RotateToCamera() {
    if (platform::GameObject* camera = platform::GameObject::FindWithTag("MainCamera")) {
        if (platform::Transform* first = camera->transform()->GetChild(0)) first->gameObject()->SetActive(false);
    }
    isDead = true;
    const float duration = 0.65f;
    const Quaternion start = transform()->rotation();
    const Quaternion target = platform::Euler(0, 180, 0);
    float i = 0;
    while (i < duration) {
        transform()->SetRotation(glm::normalize(glm::lerp(start, glm::dot(start, target) < 0 ? -target : target,
                                                          i / duration)));
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    transform()->SetRotation(target);
    if (anim) {
        anim->SetBool(runID, false);
        anim->SetTrigger(danceID);
    }
}

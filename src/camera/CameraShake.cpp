/*
 * Adds up two independent jolts each frame and hands the sum to the camera on the same object. The
 * game-over shake starts itself by watching the game state, while kicks arrive from outside
 * through KickView and share one slot, kick_. Both keep their own elapsed time, advanced in
 * LateUpdate, and a zero sum is passed on too, which brings the view back to rest.
 */
#include "camera/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"

REGISTER_COMPONENT(CameraShake);

namespace {
constexpr float kPi = 3.14159265f;

// A fixed pattern, not the shared random source: a shake must not change what a seeded run
// draws afterwards.
platform::Vector3 Rattle(float t) { return {std::sin(t * 61.0f), std::sin(t * 47.0f + 1.3f), 0}; }
}  // namespace

void CameraShake::Fields(platform::FieldVisitor& f) {
    f("duration", duration);
    f("amplitude", amplitude);
    f("landingDip", landingDip);
    f("landingTime", landingTime);
    f("knockJolt", knockJolt);
    f("hitJolt", hitJolt);
    f("rattleTime", rattleTime);
}

void CameraShake::KickView(Kick kick) {
    platform::Camera* camera = platform::Camera::main();
    if (CameraShake* shake = camera ? camera->GetComponent<CameraShake>() : nullptr) shake->Begin(kick);
}

void CameraShake::Begin(Kick kick) {
    Kicking next;
    next.dip = kick == Kick::Landing;
    next.reach = kick == Kick::Landing ? landingDip : kick == Kick::Hit ? hitJolt : knockJolt;
    next.time = kick == Kick::Landing ? landingTime : rattleTime;
    // The newcomer is weighed against what is left of the running kick. Halfway through a landing
    // of 0.22, 0.11 remains, so a knock of 0.08 is dropped but a hit of 0.25 takes over.
    if (next.reach >= kick_.Left()) kick_ = next;
}

platform::Vector3 CameraShake::GameOverShake() {
    const bool gameOver = GameController::IsGameOver();
    // Only the change into game over starts the shake; without wasGameOver_ it would restart every
    // frame.
    if (gameOver && !wasGameOver_) {
        shaking_ = true;
        elapsed_ = 0;
    }
    wasGameOver_ = gameOver;
    if (!shaking_) return {0, 0, 0};
    elapsed_ += platform::Time::deltaTime();
    // Leaving game over, as on a restart, also cuts the shake short.
    if (elapsed_ >= duration || !gameOver) {
        shaking_ = false;
        return {0, 0, 0};
    }
    return Rattle(elapsed_) * amplitude * (1 - elapsed_ / duration);
}

platform::Vector3 CameraShake::KickJolt() {
    // A time of 0 marks the slot as empty.
    if (kick_.time <= 0) return {0, 0, 0};
    kick_.elapsed += platform::Time::deltaTime();
    if (kick_.elapsed >= kick_.time) {
        kick_ = {};
        return {0, 0, 0};
    }
    const float u = kick_.elapsed / kick_.time;
    // A landing drops the view at once and lets it come back up; a strike rattles it.
    if (kick_.dip) {
        constexpr float kDown = 0.2f;  // the share of the time spent dropping
        // Sine down and cosine up meet at full depth when u is 0.2, so the view doesn't jump; at u
        // = 0.6 it is half way back.
        const float depth = u < kDown ? std::sin(0.5f * kPi * u / kDown) : 0.5f * (1 + std::cos(kPi * (u - kDown) / (1 - kDown)));
        return {0, -kick_.reach * depth, 0};
    }
    return Rattle(kick_.elapsed) * kick_.Left();
}

void CameraShake::Apply(platform::Vector3 jolt) {
    if (platform::Device::reducedMotion()) jolt = {0, 0, 0};
    applied_ = jolt;
    if (platform::Camera* camera = GetComponent<platform::Camera>()) camera->SetViewJolt(jolt);
}

void CameraShake::LateUpdate() { Apply(GameOverShake() + KickJolt()); }

// wasGameOver_ is kept, so enabling the component again during the same game over does not replay
// the shake.
void CameraShake::OnDisable() {
    shaking_ = false;
    kick_ = {};
    Apply({0, 0, 0});
}

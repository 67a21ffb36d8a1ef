/*
 * Spots the frame in which the game becomes lost by comparing with the previous frame's state, and
 * starts one shake there. LateUpdate then swaps the old jolt for a new, weaker one until the time
 * is up or the lost state ends.
 */
#include "camera/CameraShake.h"

#include <cmath>

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

REGISTER_COMPONENT(CameraShake);

void CameraShake::Fields(platform::FieldVisitor& f) {
    f("duration", duration);
    f("amplitude", amplitude);
}

void CameraShake::TakeBack() {
    transform()->SetPosition(transform()->position() - applied_);
    applied_ = {0, 0, 0};
}

void CameraShake::LateUpdate() {
    const bool gameOver = GameController::IsGameOver();
    if (gameOver && !wasGameOver_) {
        shaking_ = true;
        elapsed_ = 0;
    }
    wasGameOver_ = gameOver;
    if (!shaking_) return;
    // Comes before the end test, so the ending frame leaves no jolt behind.
    TakeBack();
    elapsed_ += platform::Time::deltaTime();
    if (elapsed_ >= duration || !gameOver) {
        shaking_ = false;
        return;
    }
    // A fixed pattern, not the shared random source: a shake must not change what a seeded
    // run draws afterwards.
    const float fade = 1 - elapsed_ / duration;
    // Halfway through, fade is 0.5, so an amplitude of 0.45 allows at most 0.225 per axis.
    applied_ = platform::Vector3(std::sin(elapsed_ * 61.0f), std::sin(elapsed_ * 47.0f + 1.3f), 0) * amplitude * fade;
    transform()->SetPosition(transform()->position() + applied_);
}

void CameraShake::OnDisable() {
    if (shaking_) TakeBack();
    shaking_ = false;
}

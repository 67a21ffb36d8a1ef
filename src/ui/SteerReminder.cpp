/*
 * Shows or hides a hint object by checking, each frame of play on the chosen level, the runner's
 * heading and then the obstacles ahead. The first turn beyond steeredYaw sets steered_, which
 * nothing here clears, so the hint stays hidden for the rest of this component's life.
 */
#include "ui/SteerReminder.h"

#include <cmath>

#include "flow/GameController.h"
#include "level/Obstacle.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "player/Player.h"

REGISTER_COMPONENT(SteerReminder);

namespace {
constexpr float kRadToDeg = 57.2957795f;
constexpr float kSameSegment = 5;  // [Units: world units] of height: segments step down by 10
}  // namespace

void SteerReminder::Fields(platform::FieldVisitor& f) {
    f("onLevel", onLevel);
    f("reach", reach);
    f("steeredYaw", steeredYaw);
}

void SteerReminder::Start() {
    if (transform()->childCount() > 0) hint_ = platform::Ref<platform::GameObject>(transform()->GetChild(0)->gameObject());
    // showing_ starts true, so this first call gets past the early return in Show and really hides
    // the hint.
    Show(false);
}

bool SteerReminder::ObstacleWithinReach() const {
    const GameController* game = GameController::Ins();
    if (!game || !game->PC) return false;
    const platform::Vector3 runner = game->PC->transform()->position();
    for (const platform::Ref<Obstacle>& obstacle : obstacles_) {
        if (!obstacle || !obstacle->gameObject()->activeInHierarchy()) continue;
        const platform::Vector3 at = obstacle->transform()->position();
        const float ahead = at.z - runner.z;
        // With a reach of 30, an obstacle 25 ahead at the runner's height counts; one already
        // passed, or one a segment lower (10 down), does not.
        if (ahead > 0 && ahead < reach && std::abs(at.y - runner.y) < kSameSegment) return true;
    }
    return false;
}

void SteerReminder::Update() {
    const GameController* game = GameController::Ins();
    if (!game || GameController::Level != onLevel || steered_ || !GameController::IsPlaying() || !game->PC) {
        Show(false);
        return;
    }
    // The course is built in the level's first frame; it is all there once play begins.
    if (!lookedAtCourse_) {
        // Gathered once and kept, so the scene is not searched every frame; entries that die or go
        // inactive later are skipped in ObstacleWithinReach.
        for (Obstacle* obstacle : platform::FindObjectsOfType<Obstacle>()) obstacles_.emplace_back(obstacle);
        lookedAtCourse_ = true;
    }
    const platform::Vector3 heading = game->PC->transform()->forward();
    // Yaw is measured from +z, and abs makes left and right alike: a heading of x 0.17, z 0.98 is
    // about 9.8 degrees, past the default 8.
    if (std::abs(std::atan2(heading.x, heading.z) * kRadToDeg) > steeredYaw) {
        steered_ = true;
        Show(false);
        return;
    }
    Show(ObstacleWithinReach());
}

void SteerReminder::Show(bool show) {
    if (show == showing_) return;
    showing_ = show;
    if (hint_) hint_->SetActive(show);
}

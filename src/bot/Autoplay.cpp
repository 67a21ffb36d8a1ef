#include "bot/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "flow/GameController.h"
#include "platform/app/bot_hook.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kLanes[] = {0.0f, -2.5f, 2.5f, -4.5f, 4.5f};
constexpr float kFingerStep = 0.12f;  // viewport units per steering move: a brisk, small swipe
constexpr float kMaxYaw = 55.0f;      // [Units: degrees] a little inside the runner's own clamp

bool IsObstacle(const platform::Collider* collider) {
    for (const platform::Transform* t = collider->transform(); t; t = t->parent()) {
        const platform::GameObject* object = t->gameObject();
        if (object->CompareTag("Obstacle") || object->CompareTag("Brick")) return true;
    }
    return false;
}

float YawOf(const platform::Transform* runner) {
    const glm::vec3 forward = runner->forward();
    return std::atan2(forward.x, forward.z) * platform::kRad2Deg;
}

}  // namespace

float Autoplay::ClearanceAhead(const glm::vec3& runner, float laneX) const {
    float nearest = lookAhead;
    // Two heights: a low wall and a swinging bar both count.
    for (const float height : {0.4f, 1.2f}) {
        const glm::vec3 origin(laneX, runner.y + height, runner.z - 0.5f);
        for (const auto& hit : platform::Physics::RaycastAll(origin, {0, 0, 1}, lookAhead)) {
            if (hit.collider && !hit.collider->isTrigger() && IsObstacle(hit.collider)) {
                nearest = std::min(nearest, hit.distance);
            }
        }
    }
    return nearest;
}

float Autoplay::ChooseLane(const glm::vec3& runner) const {
    // Keep the current lane while it is clear; otherwise the clearest lane, nearer ones first.
    if (ClearanceAhead(runner, lane_) >= lookAhead) return lane_;
    float best = lane_;
    float bestClearance = ClearanceAhead(runner, lane_);
    float lanes[5];
    std::copy(std::begin(kLanes), std::end(kLanes), lanes);
    std::sort(std::begin(lanes), std::end(lanes),
              [&](float a, float b) { return std::abs(a - runner.x) < std::abs(b - runner.x); });
    for (const float lane : lanes) {
        const float clearance = ClearanceAhead(runner, lane);
        if (clearance > bestClearance + 0.5f) {
            best = lane;
            bestClearance = clearance;
        }
    }
    return best;
}

void Autoplay::Steer(glm::vec2 screenSize, platform::InputState& into) {
    platform::GameObject* runner = platform::GameObject::FindWithTag("Player");
    if (!runner) return;
    const glm::vec3 position = runner->transform()->position();
    lane_ = ChooseLane(position);
    const float wanted = std::clamp(std::atan2(lane_ - position.x, 6.0f) * platform::kRad2Deg, -kMaxYaw, kMaxYaw);
    if (std::abs(wanted - YawOf(runner->transform())) < 3.0f) return;  // a still finger keeps the heading
    // A move towards the wanted heading turns the runner towards it: right for a yaw to the right.
    const float radians = wanted * platform::kDeg2Rad;
    finger_ += glm::vec2(std::sin(radians), std::cos(radians)) * kFingerStep;
    into.Push(platform::InputEvent::PointerMove(finger_ * screenSize));
}

void Autoplay::Poll(int /*frame*/, glm::vec2 screenSize, platform::InputState& into) {
    ++phaseFrame_;
    switch (phase_) {
        case Phase::WaitForMenu:
            if (GameController::IsStarting() && phaseFrame_ > 20) {
                into.Push(platform::InputEvent::PointerDown(finger_ * screenSize));
                phase_ = Phase::Tapping;
                phaseFrame_ = 0;
            }
            return;
        case Phase::Tapping:
            // The tap that starts the game is also where the finger stays down to run.
            phase_ = Phase::Holding;
            return;
        case Phase::Holding:
            if (!GameController::IsPlaying() && !GameController::IsLevelEnd()) return;
            // A finger drifting off the screen is lifted and put down again near the bottom.
            if (finger_.y > 0.85f || finger_.x < 0.1f || finger_.x > 0.9f) {
                into.Push(platform::InputEvent::PointerUp(finger_ * screenSize));
                finger_ = {0.5f, 0.3f};
                phase_ = Phase::Lifted;
                return;
            }
            Steer(screenSize, into);
            return;
        case Phase::Lifted:
            into.Push(platform::InputEvent::PointerDown(finger_ * screenSize));
            phase_ = Phase::Holding;
            return;
    }
}

namespace {
const platform::BotRegistration registration([]() -> std::unique_ptr<platform::InputSource> {
    return std::make_unique<Autoplay>();
});
}  // namespace

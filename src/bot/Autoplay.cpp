#include "bot/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "pickups/XMultiplier.h"
#include "platform/app/run_report.h"
#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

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

constexpr int kCelebrationFrames = 90;  // the finish turn and the panel's arrival, before a tap on "next"

// The factor of the tile under the runner.
int TileFactorUnder(const glm::vec3& runner) {
    for (XMultiplier* tile : platform::FindObjectsOfType<XMultiplier>()) {
        const platform::Collider* area = tile->GetComponent<platform::Collider>();
        if (!area) continue;
        const platform::Bounds bounds = area->bounds();
        if (runner.x >= bounds.min().x && runner.x <= bounds.max().x && runner.z >= bounds.min().z &&
            runner.z <= bounds.max().z) {
            return tile->Multiplier;
        }
    }
    return 0;
}

const Autoplay*& Reporting() {
    static const Autoplay* bot = nullptr;
    return bot;
}

// The result line of an autoplayed run lists every level the bot played to its end.
const platform::RunReportRegistration reportLevels("levels", [] {
    if (!Reporting()) return platform::Json(nullptr);
    platform::Json levels = platform::Json::array();
    for (const PlayedLevel& level : Reporting()->played()) {
        levels.push_back({{"level", level.level}, {"completed", level.completed}, {"diamonds", level.diamonds},
                          {"multiplier", level.multiplier}, {"hung", level.hung}});
    }
    return levels;
});

}  // namespace

Autoplay::Autoplay(const platform::BotOptions& options) : options_(options) { Reporting() = this; }

Autoplay::~Autoplay() {
    if (Reporting() == this) Reporting() = nullptr;
}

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

void Autoplay::Enter(Phase phase) {
    phase_ = phase;
    phaseFrame_ = 0;
}

void Autoplay::Poll(int /*frame*/, glm::vec2 screenSize, platform::InputState& into) {
    ++phaseFrame_;
    switch (phase_) {
        case Phase::WaitForMenu:
            if (GameController::IsStarting() && phaseFrame_ > 20) {
                into.Push(platform::InputEvent::PointerDown(finger_ * screenSize));
                current_ = PlayedLevel{GameController::Level};
                hungOn_.clear();
                Enter(Phase::Tapping);
            }
            return;
        case Phase::Tapping:
            // The tap that starts the game is also where the finger stays down to run.
            Enter(Phase::Holding);
            return;
        case Phase::Holding:
        case Phase::Lifted:
            Play(screenSize, into);
            return;
        case Phase::Finished:
            TapNext(screenSize, into);
            return;
        case Phase::Done:
            return;
    }
}

void Autoplay::Play(glm::vec2 screenSize, platform::InputState& into) {
    if (GameController::IsCompleted() || GameController::IsGameOver()) {
        EndLevel(GameController::IsCompleted());
        return;
    }
    if (!GameController::IsPlaying() && !GameController::IsLevelEnd()) return;
    Watch();
    if (phase_ == Phase::Lifted) {
        into.Push(platform::InputEvent::PointerDown(finger_ * screenSize));
        Enter(Phase::Holding);
        return;
    }
    // A finger drifting off the screen is lifted and put down again near the bottom.
    if (finger_.y > 0.85f || finger_.x < 0.1f || finger_.x > 0.9f) {
        into.Push(platform::InputEvent::PointerUp(finger_ * screenSize));
        finger_ = {0.5f, 0.3f};
        Enter(Phase::Lifted);
        return;
    }
    Steer(screenSize, into);
}

void Autoplay::Watch() {
    if (GameController* game = GameController::Ins(); game) current_.diamonds = game->earnedDiamond;
    for (Enemy* enemy : platform::FindObjectsOfType<Enemy>()) {
        if (enemy->hanging()) hungOn_.insert(enemy);
    }
}

void Autoplay::EndLevel(bool completed) {
    current_.completed = completed;
    current_.hung = static_cast<int>(hungOn_.size());
    if (platform::GameObject* runner = platform::GameObject::FindWithTag("Player"); runner && completed) {
        current_.multiplier = TileFactorUnder(runner->transform()->position());
    }
    played_.push_back(current_);
    const int completedLevels =
        static_cast<int>(std::count_if(played_.begin(), played_.end(), [](const PlayedLevel& l) { return l.completed; }));
    const bool enough = options_.levels > 0 && completedLevels >= options_.levels;
    Enter(completed && !enough ? Phase::Finished : Phase::Done);
}

void Autoplay::TapNext(glm::vec2 screenSize, platform::InputState& into) {
    if (GameController::IsStarting()) {  // the next level's scene is up
        finger_ = {0.5f, 0.3f};
        Enter(Phase::WaitForMenu);
        return;
    }
    if (phaseFrame_ < kCelebrationFrames) return;
    platform::GameObject* next = platform::GameObject::Find("NextButton");
    const platform::RectTransform* rect = next ? next->GetComponent<platform::RectTransform>() : nullptr;
    if (!rect || !next->activeInHierarchy()) return;
    const platform::Rect area = rect->screenRect();
    const glm::vec2 centre(area.x + area.width / 2, area.y + area.height / 2);
    if (phaseFrame_ % 30 == 0) into.Push(platform::InputEvent::PointerDown(centre));
    if (phaseFrame_ % 30 == 2) into.Push(platform::InputEvent::PointerUp(centre));
    (void)screenSize;
}

namespace {
const platform::BotRegistration registration(
    [](const platform::BotOptions& options) -> std::unique_ptr<platform::InputSource> {
        return std::make_unique<Autoplay>(options);
    });
}  // namespace

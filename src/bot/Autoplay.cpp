#include "bot/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "level/LevelManager.h"
#include "level/Obstacle.h"
#include "pickups/Diamond.h"
#include "pickups/XMultiplier.h"
#include "platform/app/run_report.h"
#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "player/Player.h"

namespace {

// Seven lanes across the runner's corridor, half a unit inside its edges.
constexpr float kLaneEdge = Player::kCorridorHalfWidth - 0.5f;  // [Units: world units]
constexpr float kLanes[] = {-kLaneEdge, -kLaneEdge * 2 / 3, -kLaneEdge / 3, 0.0f, kLaneEdge / 3, kLaneEdge * 2 / 3, kLaneEdge};
constexpr float kFingerStep = 0.12f;  // viewport units per steering move: a brisk, small swipe
constexpr float kMaxYaw = Player::kMaxYaw - 5;  // [Units: degrees] a little inside the runner's own clamp
constexpr float kFrameTime = 1.0f / 60;  // [Units: s] the frame its steps are tuned for (headless runs use it)
constexpr float kBodyHalfWidth = 0.6f;  // [Units: world units] the runner's half width, with room to spare

// This frame's length, so that the bot sees and steers as fast per second at any frame rate,
// as a player's finger does; a paused frame (no time) counts as the tuned one.
float FrameTime() {
    const float frame = platform::Time::deltaTime();
    return frame > 0 ? frame : kFrameTime;
}

float YawOf(const platform::Transform* runner) {
    const glm::vec3 forward = runner->forward();
    return std::atan2(forward.x, forward.z) * platform::kRad2Deg;
}

constexpr int kCelebrationFrames = 90;  // the finish turn and the panel's arrival, before a tap on "next"

}  // namespace

int TileFactorUnder(const platform::Collider& runner) {
    // The tiles are triggers for the runner's own collider, which reaches past his root: a root
    // in the narrow gap between two tiles still stands on one, and the scene's first tile that
    // the collider overlaps is the first to act on it.
    const platform::Bounds body = runner.bounds();
    for (XMultiplier* tile : platform::FindObjectsOfType<XMultiplier>()) {
        const platform::Collider* area = tile->GetComponent<platform::Collider>();
        if (area && area->enabled() && area->bounds().Intersects(body)) return tile->Multiplier;
    }
    return 0;
}

namespace {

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
                          {"multiplier", level.multiplier}, {"hung", level.hung}, {"riding", level.riding}});
    }
    return levels;
});

}  // namespace

Autoplay::Autoplay(const platform::BotOptions& options) : options_(options) { Reporting() = this; }

Autoplay::~Autoplay() {
    if (Reporting() == this) Reporting() = nullptr;
}

void Autoplay::ObserveObstacles(const glm::vec3& runner) {
    // Moving obstacles sweep more than they cover at any moment: each solid part's box is
    // kept as the union of every box seen, and a lane is judged against that sweep.
    for (const ObstaclePart& seenPart : course_.obstacleParts) {
        platform::Collider* part = seenPart.collider.get();
        if (!part || seenPart.z < runner.z - 5 || seenPart.z > runner.z + 60) continue;
        const platform::Bounds box = part->bounds();
        auto [entry, added] = swept_.try_emplace(part, Extent{box.min(), box.max(), box.center, {0, 0, 0}, seenPart.collider});
        if (added) continue;
        Extent& seen = entry->second;
        seen.low = glm::min(seen.low, box.min());
        seen.high = glm::max(seen.high, box.max());
        seen.velocity = (box.center - seen.centre) / FrameTime();
        seen.centre = box.center;
    }
}

void Autoplay::LookAtCourse() {
    // The builder makes the whole course in its first frame and nothing is added later, so one
    // look finds every enemy, diamond and obstacle part of the level.
    course_ = {};
    for (Enemy* enemy : platform::FindObjectsOfType<Enemy>()) course_.enemies.emplace_back(enemy);
    for (Diamond* diamond : platform::FindObjectsOfType<Diamond>()) course_.diamonds.emplace_back(diamond);
    for (Obstacle* obstacle : platform::FindObjectsOfType<Obstacle>()) {
        const float z = obstacle->transform()->position().z;
        for (platform::Collider* part : obstacle->GetComponentsInChildren<platform::Collider>()) {
            if (!part->isTrigger()) course_.obstacleParts.push_back({z, platform::Ref<platform::Collider>(part)});
        }
    }
    course_.seen = true;
}

float Autoplay::ClearanceAhead(const glm::vec3& runner, float laneX, bool swept) const {
    float nearest = lookAhead;
    auto consider = [&](glm::vec3 low, glm::vec3 high) {
        if (high.z < runner.z - kBodyHalfWidth || low.x > laneX + kBodyHalfWidth || high.x < laneX - kBodyHalfWidth) return;
        if (high.y < runner.y + 0.1f || low.y > runner.y + 2.0f) return;
        nearest = std::min(nearest, std::max(0.0f, low.z - runner.z - kBodyHalfWidth));
    };
    if (swept) {
        for (const auto& [part, extent] : swept_) consider(extent.low, extent.high);
        return nearest;
    }
    // Where each part will be when the runner gets there, from how it moved in the last frame.
    for (const auto& [key, extent] : swept_) {
        const platform::Collider* part = extent.part.get();
        if (!part) continue;
        const platform::Bounds box = part->bounds();
        const float arrival = std::clamp((box.min().z - runner.z) / runSpeed_, 0.0f, 0.5f);
        const glm::vec3 shift = extent.velocity * arrival;
        consider(box.min() + shift, box.max() + shift);
    }
    return nearest;
}

float Autoplay::Reward(const glm::vec3& runner, float laneX) const {
    // Diamonds ahead in the lane, the nearer ones first.
    float reward = 0;
    for (const glm::vec3& at : diamondsAhead_) {
        const float ahead = at.z - runner.z;
        if (ahead < 0 || ahead > threatAhead || std::abs(at.y - runner.y) > 3) continue;
        if (std::abs(at.x - laneX) < 1.0f) reward += 1.0f - ahead / (threatAhead * 2);
    }
    return reward;
}

float Autoplay::Threat(const glm::vec3& runner, float laneX) const {
    // Free enemies ahead that would come within reach of the runner in that lane, the nearer
    // ones weighing more: a group is passed at the greatest sideways distance the course allows.
    float threat = 0;
    for (const glm::vec3& at : freeEnemies_) {
        const float ahead = at.z - runner.z;
        if (ahead < -2 || ahead > threatAhead || std::abs(at.y - runner.y) > 3) continue;
        const float gap = std::abs(at.x - laneX);
        // An enemy closer than its claim distance plus the ground it covers in a pass is a
        // catch; beyond that it is none: the square makes near ones dominate.
        if (gap < threatReach) threat += (threatReach - gap) * (threatReach - gap);
    }
    return threat;
}

bool Autoplay::PathClear(const glm::vec3& runner, float laneX) const {
    // The way there crosses the lanes in between: each of them must be clear too.
    const float step = laneX > runner.x ? 0.75f : -0.75f;
    for (float x = runner.x; (step > 0) ? x < laneX : x > laneX; x += step) {
        if (ClearanceAhead(runner, x, true) < lookAhead) return false;
    }
    return ClearanceAhead(runner, laneX, true) >= lookAhead;
}

float Autoplay::ChooseLane(const glm::vec3& runner) const {
    // Among the lanes the runner can reach without meeting an obstacle, the one with the fewest
    // enemies in reach; the current lane wins near-ties, so he does not zigzag for nothing.
    float best = lane_;
    float bestScore = -1e9f;
    bool anyClear = false;
    for (const float lane : kLanes) {
        if (!PathClear(runner, lane)) continue;
        anyClear = true;
        float score = diamondWorth * Reward(runner, lane) - Threat(runner, lane) - 0.05f * std::abs(lane - runner.x);
        if (lane == lane_) score += 0.5f;
        if (score > bestScore) {
            bestScore = score;
            best = lane;
        }
    }
    if (anyClear) return best;
    // Nothing is clear of the sweeps: time it, by where the obstacles are now, the lane with
    // the most room ahead, nearer ones first.
    float bestClearance = ClearanceAhead(runner, lane_, false);
    float lanes[std::size(kLanes)];
    std::copy(std::begin(kLanes), std::end(kLanes), lanes);
    std::sort(std::begin(lanes), std::end(lanes),
              [&](float a, float b) { return std::abs(a - runner.x) < std::abs(b - runner.x); });
    for (const float lane : lanes) {
        const float clearance = ClearanceAhead(runner, lane, false);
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
    // The runner's speed as the scene sets it: how soon he reaches what lies ahead.
    if (const Player* player = runner->GetComponent<Player>(); player && player->speed > 0) runSpeed_ = player->speed;
    ObserveObstacles(position);
    lane_ = ChooseLane(position);
    const float wanted = std::clamp(std::atan2(lane_ - position.x, 3.0f) * platform::kRad2Deg, -kMaxYaw, kMaxYaw);
    if (std::abs(wanted - YawOf(runner->transform())) < 3.0f) return;  // a still finger keeps the heading
    // A move towards the wanted heading turns the runner towards it: right for a yaw to the right.
    const float radians = wanted * platform::kDeg2Rad;
    finger_ += glm::vec2(std::sin(radians), std::cos(radians)) * (kFingerStep * (FrameTime() / kFrameTime));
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
                swept_.clear();
                course_ = {};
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
            TapNext(into);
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
    if (!course_.seen) LookAtCourse();
    // Where everything stands this frame; every lane is judged from it.
    freeEnemies_.clear();
    diamondsAhead_.clear();
    for (const platform::Ref<Enemy>& ref : course_.enemies) {
        const Enemy* enemy = ref.get();
        if (!enemy || !enemy->gameObject()->activeInHierarchy()) continue;
        if (enemy->hanging()) hungOn_.insert(enemy);
        else if (!enemy->isDead) freeEnemies_.push_back(enemy->transform()->position());
    }
    for (const platform::Ref<Diamond>& ref : course_.diamonds) {
        const Diamond* diamond = ref.get();
        if (diamond && diamond->gameObject()->activeInHierarchy()) diamondsAhead_.push_back(diamond->transform()->position());
    }
}

void Autoplay::EndLevel(bool completed) {
    current_.completed = completed;
    current_.hung = static_cast<int>(hungOn_.size());
    if (const GameController* game = GameController::Ins(); game && game->LM) {
        current_.riding = static_cast<int>(game->LM->hangEnemies.size());
    }
    const platform::GameObject* runner = platform::GameObject::FindWithTag("Player");
    const platform::Collider* body = runner ? runner->GetComponent<platform::Collider>() : nullptr;
    if (body && completed) current_.multiplier = TileFactorUnder(*body);
    played_.push_back(current_);
    const int completedLevels =
        static_cast<int>(std::count_if(played_.begin(), played_.end(), [](const PlayedLevel& l) { return l.completed; }));
    const bool enough = options_.levels > 0 && completedLevels >= options_.levels;
    Enter(completed && !enough ? Phase::Finished : Phase::Done);
}

void Autoplay::TapNext(platform::InputState& into) {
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
}

namespace {
const platform::BotRegistration registration(
    [](const platform::BotOptions& options) -> std::unique_ptr<platform::InputSource> {
        return std::make_unique<Autoplay>(options);
    });
}  // namespace

#pragma once
// A bot that plays like a person: it taps to start, then holds a finger down and steers with
// small finger moves, never jumping the pointer, reading the course as a player sees it: where
// the obstacles are and have swept, where the free enemies stand, where the diamonds lie. After a completed level it taps the next-level button and
// plays on. A developer's and a test's tool (--autoplay), not game code.
#include <map>
#include <set>
#include <vector>

#include "platform/app/bot_hook.h"

class Diamond;
class Enemy;
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"

// What the bot saw of one level it played to the end.
struct PlayedLevel {
    int level = 0;
    int diamonds = 0;    // collected on the course, before the tile's factor
    int multiplier = 0;  // of the tile the level ended on; 0 when it ended in a game over
    int hung = 0;        // enemies that climbed onto the runner
    int riding = 0;      // of them, still on him at the end
    bool completed = false;
};

// The factor of the multiplier tile the runner's collider stands in; 0 when it stands in none.
int TileFactorUnder(const platform::Collider& runner);

class Autoplay final : public platform::InputSource {
public:
    explicit Autoplay(const platform::BotOptions& options = {});
    ~Autoplay() override;

    void Poll(int frame, glm::vec2 screenSize, platform::InputState& into) override;
    // Done with the levels asked for (or stopped by a game over before them); never without a count.
    bool Finished() const override { return options_.levels > 0 && phase_ == Phase::Done; }

    const std::vector<PlayedLevel>& played() const { return played_; }

    // How far ahead the bot looks for obstacles [Units: world units].
    float lookAhead = 20;
    // How far ahead, and how far to either side, free enemies count as a threat to a lane.
    float threatAhead = 30;  // [Units: world units]
    float threatReach = 9.5f;  // [Units: world units]
    // What a diamond in reach is worth against the threat (squared units of an enemy's nearness).
    float diamondWorth = 12;

private:
    enum class Phase { WaitForMenu, Tapping, Holding, Lifted, Finished, Done };

    // The lane (world x) the runner should head for, clear of obstacles ahead if any is.
    float ChooseLane(const glm::vec3& runner) const;
    // Room ahead in a lane before an obstacle: against where obstacles have swept so far, or
    // where they will be when the runner gets there (from how they moved in the last frame).
    float ClearanceAhead(const glm::vec3& runner, float laneX, bool swept) const;
    void ObserveObstacles(const glm::vec3& runner);
    void LookAtCourse();
    float Threat(const glm::vec3& runner, float laneX) const;
    float Reward(const glm::vec3& runner, float laneX) const;
    bool PathClear(const glm::vec3& runner, float laneX) const;
    void Steer(glm::vec2 screenSize, platform::InputState& into);
    void Play(glm::vec2 screenSize, platform::InputState& into);
    void Watch();
    void EndLevel(bool completed);
    void TapNext(platform::InputState& into);
    void Enter(Phase phase);

    platform::BotOptions options_;
    Phase phase_ = Phase::WaitForMenu;
    int phaseFrame_ = 0;
    glm::vec2 finger_{0.5f, 0.3f};  // viewport units
    float lane_ = 0;
    float runSpeed_ = 20;  // [Units: world units/s] the runner's, read from him while he runs
    PlayedLevel current_;
    struct Extent {
        glm::vec3 low, high;  // every box seen so far
        glm::vec3 centre, velocity;  // now, and its movement since the last frame
        platform::Ref<platform::Collider> part;
    };
    std::map<const platform::Collider*, Extent> swept_;  // the obstacles' parts near the runner
    struct ObstaclePart {
        float z;  // of the obstacle it belongs to
        platform::Ref<platform::Collider> collider;
    };
    // What the level holds, found once at its start.
    struct CourseView {
        std::vector<platform::Ref<Enemy>> enemies;
        std::vector<platform::Ref<Diamond>> diamonds;
        std::vector<ObstaclePart> obstacleParts;
        bool seen = false;
    } course_;
    std::set<const void*> hungOn_;
    std::vector<glm::vec3> freeEnemies_;   // where the enemies that are neither riding nor dead stand
    std::vector<glm::vec3> diamondsAhead_; // the diamonds still on the course  // enemies seen hanging in the current level
    std::vector<PlayedLevel> played_;
};

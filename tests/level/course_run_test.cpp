// Whole runs on the game's own scene and course, headless: a held finger down the middle until
// the first obstacle, and a run along the edge that jumps down to the next segment.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "flow/GameController.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/device/analytics.h"
#include "platform/device/device.h"
#include "platform/input/input_module.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/rigidbody.h"
#include "enemies/Enemy.h"
#include "level/LevelManager.h"
#include "platform/core/clone.h"
#include "platform/ui/image.h"
#include "player/Player.h"
#include "ui/CanvasController.h"
#include "support/game_fixture.h"

namespace {

using platform::GameObject;

class CourseRun : public ::testing::Test {
protected:
    void SetUp() override { platform::Device::InstallAnalytics(&analytics); }
    void TearDown() override {
        engine_.reset();
        platform::UninstallDeviceBackends();
    }

    // Builds the course for a seed and plays the script to its end.
    void Run(uint64_t seed, const std::string& script, int frames) {
        platform::Random::InitState(seed);
        platform::Random::MakeClockSeedsRepeatable(seed);
        auto parsed = platform::ScriptedInput::Parse(script, "run.txt");
        if (!parsed.Ok()) throw std::runtime_error(parsed.error);
        input_ = std::move(parsed.input);
        engine_ = test::GameEngine();
        platform::SetInputSource(*engine_, &*input_);
        if (prepare) prepare();
        runner = GameObject::FindWithTag("Player")->GetComponent<Player>();
        start = runner->transform()->position();
        for (int i = 0; i < frames && !stop(); ++i) engine_->RunFrame(test::kFrame);
    }

    void More(int frames) {
        test::RunFrames(*engine_, frames);
    }

    std::function<bool()> stop = [] { return false; };
    std::function<void()> prepare;  // runs on the loaded scene before its first frame
    platform::RecordingAnalytics analytics;
    Player* runner = nullptr;
    platform::Vector3 start{0};

private:
    test::TempPrefs prefs_;
    std::unique_ptr<platform::Engine> engine_;
    std::optional<platform::ScriptedInput> input_;
};

std::vector<platform::Rigidbody*> Bones(Player* runner) {
    std::vector<platform::Rigidbody*> bones;
    for (platform::Rigidbody* body : runner->GetComponentsInChildren<platform::Rigidbody>()) {
        // Enemies riding on him hang under his bones; their bodies are not his.
        if (body->gameObject() != runner->gameObject() && !body->GetComponentInParent<Enemy>()) bones.push_back(body);
    }
    return bones;
}

TEST_F(CourseRun, StraightDownTheMiddleTheFirstObstacleKillsAndTheBodyFalls) {
    // Every obstacle kind blocks the middle line at some time; hold until one of them hits.
    stop = [this] { return runner && runner->isDead; };
    Run(3, "5 down 0.5 0.3\n", 60 * 20);
    ASSERT_TRUE(runner->isDead) << "ran the whole course down the middle without a hit";
    EXPECT_EQ(GameController::State, GAMEOVER);
    const auto progressions = analytics.progressions();
    ASSERT_FALSE(progressions.empty());
    EXPECT_EQ(progressions.back().status, platform::ProgressionStatus::Fail);
    EXPECT_EQ(progressions.back().progression, "1");
    EXPECT_LT(runner->transform()->position().z, 36.3f + 72) << "on the first segment";
    EXPECT_FALSE(runner->GetComponent<platform::Animator>()->enabled()) << "physics alone moves him now";
    const std::vector<platform::Rigidbody*> bones = Bones(runner);
    ASSERT_FALSE(bones.empty());
    for (platform::Rigidbody* bone : bones) EXPECT_FALSE(bone->isKinematic()) << bone->gameObject()->name();
    platform::Transform* head = runner->transform()->Find("Hips/Spine/Chest/Head");
    ASSERT_NE(head, nullptr);
    const float headHeight = head->position().y;
    More(90);
    EXPECT_LT(head->position().y, headHeight - 0.5f) << "the freed body falls";
}

TEST_F(CourseRun, NeverSteeringPastNoObstaclesHeArrivesCoveredAndTheRidersStopHimOnATile) {
    // Only the enemies act on this run: the course is built without its obstacles. Each landing
    // throws the riders off; those of the last segment and the finish empty the bar.
    prepare = [] { platform::FindObjectOfType<LevelManager>()->obstacles.clear(); };
    stop = [] { return GameController::IsCompleted() || GameController::IsGameOver(); };
    Run(5, "5 down 0.5 0.3\n", 60 * 40);
    ASSERT_EQ(GameController::State, COMPLETE) << "the run ended in state " << GameController::State;
    EXPECT_TRUE(runner->isDead) << "he stops where the bar runs out";
    EXPECT_GE(platform::FindObjectOfType<LevelManager>()->hangEnemies.size(), 20u);
    EXPECT_EQ(CanvasController::Ins()->healthBar->fillAmount(), 0.0f) << "twenty riders take exactly all of it";
    ASSERT_FALSE(analytics.progressions().empty());
    EXPECT_EQ(analytics.progressions().back().status, platform::ProgressionStatus::Complete);
    EXPECT_GT(runner->transform()->position().z, platform::GameObject::Find("FinishLine")->transform()->position().z - 1.5f)
        << "past the flag, on the tiles";
}

TEST_F(CourseRun, AlongTheEdgeTheRunnerJumpsDownToTheNextSegment) {
    // Steer right once, then hold the finger still: he runs along x = 5.
    const std::string edge = "5 down 0.5 0.3\n10 move 0.8 0.3\n11 move 0.5 0.3\n";
    for (uint64_t seed : {2, 4, 6}) {
        stop = [this] { return runner && (runner->isDead || runner->transform()->position().y < -9.99f); };
        Run(seed, edge, 60 * 12);
        if (runner->isDead) continue;  // an obstacle at the edge this time: try another course
        EXPECT_NEAR(runner->transform()->position().y, -10.0f, 0.01f) << "landed on the next segment";
        EXPECT_GT(runner->transform()->position().z, 36.3f + 72) << "from the first segment's end";
        return;
    }
    FAIL() << "no course let the runner reach the first jump along the edge";
}

}  // namespace

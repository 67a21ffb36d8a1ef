// Diamonds on the game's scene: picked up by the runner only, they fly to the counter and count.
#include <gtest/gtest.h>

#include "flow/GameController.h"
#include "pickups/Diamond.h"
#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "support/game_fixture.h"
#include "ui/CanvasController.h"

namespace {

using platform::GameObject;
using platform::Vector3;

class DiamondPickUp : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_.store().SetInt("Diamond", 41);
        engine_ = test::GameEngine();
        Frames(1);
        gem_ = platform::Instantiate(engine_->templates().Find("Diamond"), {20, 0, 20}, platform::IdentityRotation());
        Frames(1);
    }
    void TearDown() override { engine_.reset(); }
    void Frames(int n) { test::RunFrames(*engine_, n); }
    // A kinematic body that passes through the gem.
    GameObject* Toucher(const std::string& tag) {
        GameObject* toucher = GameObject::Create("toucher");
        toucher->SetTag(tag);
        toucher->transform()->SetPosition({20, 0.8f, 15});
        toucher->AddComponent<platform::Rigidbody>()->SetKinematic(true);
        toucher->AddComponent<platform::BoxCollider>();
        return toucher;
    }
    std::string Counter() const {
        return CanvasController::Ins()->diamonAmount->text();
    }

    test::TempPrefs prefs_;
    std::unique_ptr<platform::Engine> engine_;
    GameObject* gem_ = nullptr;
};

TEST_F(DiamondPickUp, OnlyTheRunnerPicksItUpAndItCountsOnceItsFlightEnds) {
    GameObject* stranger = Toucher("Enemy");
    stranger->transform()->SetPosition({20, 0.8f, 20});
    Frames(5);
    EXPECT_TRUE(gem_->activeSelf()) << "not the runner: nothing happens";
    const platform::Quaternion spin = gem_->transform()->rotation();
    Frames(1);
    EXPECT_NE(gem_->transform()->rotation(), spin) << "still spinning";
    platform::Destroy(stranger);

    GameObject* runner = Toucher("Player");
    runner->transform()->SetPosition({20, 0.8f, 20});
    Frames(2);
    const platform::Quaternion held = gem_->transform()->rotation();
    ASSERT_TRUE(gem_->activeSelf());
    Frames(40);  // well into the 0.75 s flight
    EXPECT_EQ(gem_->transform()->rotation(), held) << "a collected gem no longer spins";
    EXPECT_EQ(Counter(), "41") << "the counter waits for the flight to end";
    EXPECT_TRUE(gem_->activeSelf());
    Frames(10);
    EXPECT_EQ(Counter(), "42");
    EXPECT_FALSE(gem_->activeSelf()) << "deactivated, not destroyed";
    EXPECT_EQ(GameController::Ins()->earnedDiamond, 1);
}

}  // namespace

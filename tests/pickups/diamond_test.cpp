// Diamonds on the game's scene: picked up by the runner only, they fly to the counter and count.
#include <gtest/gtest.h>

#include "flow/GameController.h"
#include "pickups/Diamond.h"
#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/device/haptics.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"
#include "ui/CanvasController.h"
#include "util/A.h"

namespace {

using platform::GameObject;
using platform::Vector3;

class DiamondPickUp : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_.store().SetInt("Diamond", 41);
        // Not a first launch, and the vibration switch on: the haptics reach the device.
        prefs_.store().SetInt("FirstLaunch", 0);
        prefs_.store().SetInt("Vibration", 1);
        platform::Device::InstallHaptics(&haptics_);
        engine_ = test::GameEngine();
        Frames(1);
        gem_ = platform::Instantiate(engine_->templates().Find("Diamond"), {20, 0, 20}, platform::IdentityRotation());
        Frames(1);
    }
    void TearDown() override {
        engine_.reset();
        platform::Device::InstallHaptics(nullptr);
    }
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
    platform::RecordingHaptics haptics_;
    std::unique_ptr<platform::Engine> engine_;
    GameObject* gem_ = nullptr;
};

TEST_F(DiamondPickUp, APickUpPlaysOneLightImpact) {
    GameObject* runner = Toucher("Player");
    runner->transform()->SetPosition({20, 0.8f, 20});
    Frames(60);  // the pick-up and the whole flight
    ASSERT_EQ(haptics_.played().size(), 1u);
    EXPECT_EQ(haptics_.played()[0].what, platform::HapticTypeName(platform::HapticType::LightImpact));
}

// The spin alone, on a bare object: no scene needed.
TEST(DiamondSpin, TurnsAboutItsOwnUpAt150DegreesASecond) {
    platform::Engine engine;
    GameObject* gem = GameObject::Create("Diamond");
    gem->transform()->SetLocalRotation(platform::Euler(0, 0, 30));  // a tilted gem spins about its own up
    gem->AddComponent<Diamond>();
    test::RunFrames(engine, 30);  // half a second
    const platform::Quaternion expected = platform::Euler(0, 0, 30) * platform::Euler(0, 75, 0);
    EXPECT_NEAR(std::abs(glm::dot(gem->transform()->localRotation(), expected)), 1.0f, 1e-5f);
}

// At 1/60 s a frame, the 0.75 s flight takes 45 frames. The counter is read after 42 frames with
// the runner in place, still 41, and again after 52, when it must be 42.
TEST_F(DiamondPickUp, OnlyTheRunnerPicksItUpAndItCountsOnceItsFlightEnds) {
    GameObject* stranger = Toucher("Enemy");
    stranger->transform()->SetPosition({20, 0.8f, 20});
    Frames(5);
    EXPECT_TRUE(gem_->activeSelf()) << "not the runner: nothing happens";
    // A changing rotation shows that the gem has not been collected, and a fixed one later shows
    // that it has.
    const platform::Quaternion spin = gem_->transform()->rotation();
    Frames(1);
    EXPECT_NE(gem_->transform()->rotation(), spin) << "still spinning";
    // Removed so that the runner is the only body left to cause the pick-up.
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
    // This counts only what was earned in the current game, so the stored 41 is not part of it.
    EXPECT_EQ(GameController::Ins()->earnedDiamond, 1);
}

TEST_F(DiamondPickUp, TheFlightRunsFromWhereItWasPickedUpTowardTheIconAsTheCameraMoves) {
    // Read before the pick-up, because every later position is measured from this point.
    const Vector3 start = gem_->transform()->position();
    GameObject* runner = Toucher("Player");
    runner->transform()->SetPosition(start + Vector3(0, 0.8f, 0));
    Frames(1);  // the pick-up, in this frame's physics step
    platform::Transform* camera = platform::Camera::main()->transform();
    const platform::RectTransform* icon = CanvasController::Ins()->diamondIcon.get();
    ASSERT_NE(icon, nullptr);
    float before = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        // The camera moves as it does while following the runner, and a little sideways.
        camera->SetPosition(camera->position() + Vector3(0.3f, 0, 0.5f));
        Frames(1);
        const Vector3 screen = icon->transform()->position();
        // Recomputed each frame: the icon stays put on the screen, but the world point behind it,
        // on the plane 40 ahead of the camera, moves with the camera.
        const Vector3 target = A::ScreenToWorld(screen.x, screen.y, camera->position().z + 40);
        const Vector3 way = target - start;
        const Vector3 gone = gem_->transform()->position() - start;
        // Projects the distance covered onto the line to the target: 0 at the start, 1 at the
        // icon, 0.5 halfway. What remains after removing that part is the sideways error, which
        // must stay below 0.05.
        const float along = glm::dot(gone, way) / glm::dot(way, way);
        EXPECT_LT(glm::length(gone - way * along), 0.05f) << "frame " << frame << ": on the line to the icon as seen now";
        // Progress must grow strictly, even though the target keeps moving away.
        EXPECT_GT(along, before) << "frame " << frame;
        // The fraction of 0.75 s flown, give or take the frame of the pick-up.
        EXPECT_NEAR(along, frame * test::kFrame / 0.75f, 2 * test::kFrame / 0.75f) << "frame " << frame;
        before = along;
    }
}

}  // namespace

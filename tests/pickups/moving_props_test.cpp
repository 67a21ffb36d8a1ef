// The moving props: per-frame turns and breaths, a clock-driven slide, all frozen by a game over.
#include <gtest/gtest.h>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "pickups/RotateObject.h"
#include "pickups/ScalingObject.h"
#include "pickups/XMoveObject.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;

// Drives each prop for a set number of frames and compares its transform with the expected one.
// The game state is static, so it is reset around each test; a GAMEOVER left behind would freeze
// the props of the next one.
class MovingProps : public test::EngineTest {
protected:
    void SetUp() override { ResetStaticGameState(); }
    void TearDown() override { ResetStaticGameState(); }
};

// Ten frames at speed 3 give 30 degrees even at 1/30 s a frame, so the speed is in degrees per
// frame, not per second.
TEST_F(MovingProps, RotateTurnsByItsSpeedEachFrameWhateverTheFrameTime) {
    auto* spinner = GameObject::Create("bar")->AddComponent<RotateObject>();
    spinner->RotSpeed = 3;
    Frames(10, 1.0f / 30);
    EXPECT_NEAR(spinner->transform()->eulerAngles().y, 30.0f, 1e-3f);
    auto* still = GameObject::Create("still")->AddComponent<RotateObject>();
    Frames(5);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. With its default speed the object must not turn at all.
    EXPECT_NEAR(std::abs(glm::dot(still->transform()->rotation(), platform::IdentityRotation())), 1.0f, 1e-6f);
}

// Six units over 75 frames is 0.08 a frame, in opposite directions: left goes 8, 2, 8 while right
// goes 1, 7, 1.
TEST_F(MovingProps, ScalingBreathesOutOverSeventyFiveFramesAndBackOverAHundredFifty) {
    GameObject* left = GameObject::Create("left");
    GameObject* right = GameObject::Create("right");
    left->transform()->SetLocalScale({8, 2, 3});
    right->transform()->SetLocalScale({1, 2, 3});
    auto* breather = GameObject::Create("pair")->AddComponent<ScalingObject>();
    breather->leftObject = left->transform();
    breather->rightObject = right->transform();
    Frames(75);
    EXPECT_NEAR(left->transform()->localScale().x, 8 - 6.0f, 1e-3f);
    EXPECT_NEAR(right->transform()->localScale().x, 1 + 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(left->transform()->localScale().y, 2) << "only x breathes";
    Frames(75);
    EXPECT_NEAR(left->transform()->localScale().x, 8, 1e-3f);
    EXPECT_NEAR(right->transform()->localScale().x, 1, 1e-3f);
}

// The starting x of 9 has no effect: x depends on the clock alone, reading 0, 2, 0 and -2 at one
// to four seconds.
TEST_F(MovingProps, XMoveFollowsTheAppClockWhereverItStood) {
    GameObject* slider = GameObject::Create("slider");
    slider->transform()->SetPosition({9, 1, 50});
    slider->AddComponent<XMoveObject>();
    struct Mark {
        int frame;  // at 1/60 s: the app's clock reads frame / 60
        float x;
    };
    int at = 0;
    for (const Mark mark : {Mark{60, 0}, Mark{120, 2}, Mark{180, 0}, Mark{240, -2}}) {
        // Marks are absolute frame numbers, so only the difference from the last one is run.
        Frames(mark.frame - at);
        at = mark.frame;
        EXPECT_NEAR(slider->transform()->position().x, mark.x, 1e-3f) << "at frame " << mark.frame;
        EXPECT_FLOAT_EQ(slider->transform()->position().z, 50) << "y and z stay";
    }
}

// The first 20 frames set the props moving before the state changes. The comparisons are exact,
// since a frozen prop must not be altered even slightly. The clock runs on, yet the slider must
// not follow it.
TEST_F(MovingProps, AGameOverFreezesAllThreeWhereTheyAre) {
    auto* spinner = GameObject::Create("bar")->AddComponent<RotateObject>();
    spinner->RotSpeed = 5;
    GameObject* left = GameObject::Create("left");
    auto* breather = GameObject::Create("pair")->AddComponent<ScalingObject>();
    // Only the left side is assigned, so the breather also has to run without a right object.
    breather->leftObject = left->transform();
    auto* slider = GameObject::Create("slider")->AddComponent<XMoveObject>();
    Frames(20);
    GameController::State = GAMEOVER;
    const platform::Quaternion turn = spinner->transform()->rotation();
    const float scale = left->transform()->localScale().x;
    const float x = slider->transform()->position().x;
    Frames(20);
    EXPECT_EQ(spinner->transform()->rotation(), turn);
    EXPECT_EQ(left->transform()->localScale().x, scale);
    EXPECT_EQ(slider->transform()->position().x, x);
}

}  // namespace

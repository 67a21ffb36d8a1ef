// The camera keeps its start offset from the runner, and only while the game is in play.
#include <gtest/gtest.h>

#include "camera/CameraFollow.h"
#include "camera/DepthTexture.h"
#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Sets a runner and a camera at known places and steps the engine frame by frame to check where
// the camera ends up. The play state is static and outlives a test, so it is reset both before and
// after each one. Each test builds on the same pair of objects and moves the runner or adds
// components before stepping frames.
class CameraFollowing : public test::EngineTest {
protected:
    void SetUp() override {
        ResetStaticGameState();
        runner = GameObject::Create("runner");
        runner->transform()->SetPosition({0, 0, 5});
        camera = GameObject::Create("camera");
        camera->transform()->SetPosition({0, 10, -7});
        camera->transform()->SetRotation(platform::Euler(30, 0, 0));
        follow = camera->AddComponent<CameraFollow>();
        follow->followTransform = runner->transform();
    }
    void TearDown() override { ResetStaticGameState(); }
    GameObject* runner = nullptr;
    GameObject* camera = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowing, FollowsThePositionOnlyInPlayAndNeverTurns) {
    // This frame must run before the runner moves: the offset comes from the starting places, (0,
    // 10, -7) - (0, 0, 5) = (0, 10, -12).
    Frames(1);
    EXPECT_EQ(follow->offset, Vector3(0, 10, -12));
    runner->transform()->SetPosition({1, 0, 20});
    Frames(2);
    EXPECT_EQ(camera->transform()->position(), Vector3(0, 10, -7)) << "still in the menu";

    GameController::State = PLAYING;
    runner->transform()->SetPosition({2, -10, 150});
    runner->transform()->SetRotation(platform::Euler(0, 45, 0));
    Frames(1);
    // Runner (2, -10, 150) plus the offset (0, 10, -12) gives (2, 0, 138).
    EXPECT_EQ(camera->transform()->position(), Vector3(2, 0, 138)) << "follows a jump down in height too";
    EXPECT_NEAR(camera->transform()->eulerAngles().x, 30.0f, 1e-3f);
    EXPECT_NEAR(camera->transform()->eulerAngles().y, 0.0f, 1e-3f);

    for (GameState state : {LEVELEND, GAMEOVER, COMPLETE}) {
        GameController::State = state;
        // Following here would put the camera at (0, -20, 388), so an unchanged position proves it
        // stopped.
        runner->transform()->SetPosition({0, -30, 400});
        Frames(1);
        EXPECT_EQ(camera->transform()->position(), Vector3(2, 0, 138)) << "stays in state " << state;
    }
}

TEST_F(CameraFollowing, DepthTextureAsksItsCameraForDepth) {
    auto* cam = camera->AddComponent<platform::Camera>();
    camera->AddComponent<DepthTexture>();
    Frames(1);
    EXPECT_EQ(cam->depthTextureMode(), platform::DepthTextureMode::Depth);
}

}  // namespace

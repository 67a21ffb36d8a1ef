// Running and steering: the heading each finger movement picks, the first frame of a press,
// the corridor, the states in which the runner runs, and the stand-alone drag turner.
#include <gtest/gtest.h>

#include "player/PlayerController.h"
#include "player_fixture.h"
#include "support/case_names.h"

namespace {

using platform::Vector2;
using platform::Vector3;

struct DragCase {
    const char* name;
    float startYaw;
    Vector2 drag;  // the finger's movement in one frame [Units: viewport]
    float yaw;     // the heading after that frame [Units: degrees]
};

class SteerAngle : public test::PlayerStage, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SteerAngle, OneDragFrameTurnsTowardItsDirectionWithinSixtyDegrees) {
    const DragCase& c = GetParam();
    Player* player = BarePlayer();
    player->transform()->SetRotation(platform::Euler(0, c.startYaw, 0));
    Frames(1);
    const Vector2 from = Vector2(0.5f, 0.5f) - c.drag * 0.5f;
    Press(from);
    Frames(1);
    MoveTo(from + c.drag);
    Frames(1);
    EXPECT_NEAR(test::Yaw(player->transform()), c.yaw, 0.02f);
}

// A movement of at least 1/1.4 of the viewport turns all the way in one frame.
INSTANTIATE_TEST_SUITE_P(
    Player, SteerAngle,
    ::testing::Values(DragCase{"Right", 40, {0.8f, 0}, 60}, DragCase{"Left", 40, {-0.8f, 0}, -60},
                      DragCase{"UpStraightensOut", 40, {0, 0.8f}, 0},
                      // Straight down is 180 degrees from up, counted as a left turn.
                      DragCase{"DownTurnsLeft", 40, {0, -0.8f}, -60},
                      DragCase{"UpAndRight", 40, {0.8f * 0.5f, 0.8f * 0.8660254f}, 30},
                      DragCase{"UpAndLeft", 40, {-0.8f * 0.34202015f, 0.8f * 0.9396926f}, -20},
                      DragCase{"DownAndRight", 0, {0.8f * 0.70710677f, -0.8f * 0.70710677f}, 60},
                      // 0.1 per frame turns by 0.14 of the way to 60 degrees, along the chord of
                      // the two rotations (8.16 degrees; an even angle step would give 8.4).
                      DragCase{"ShortDragTurnsPartWay", 0, {0.1f, 0}, 8.1608f}),
    test::CaseNames{});

class SteerRun : public test::PlayerStage {};

TEST_F(SteerRun, FirstFrameOfAPressRunsAheadWithoutTurningAndAStillFingerKeepsTheHeading) {
    Player* player = BarePlayer();
    player->transform()->SetRotation(platform::Euler(0, 30, 0));
    Frames(1);
    Press({0.9f, 0.1f});
    const float step = 20 * test::kFrame;
    for (int frame = 0; frame < 10; ++frame) {
        const Vector3 before = player->transform()->position();
        Frames(1);
        EXPECT_NEAR(test::Yaw(player->transform()), 30, 1e-3f) << "frame " << frame;
        const Vector3 moved = player->transform()->position() - before;
        EXPECT_NEAR(moved.x, step * 0.5f, 1e-4f);
        EXPECT_NEAR(moved.z, step * 0.8660254f, 1e-4f);
    }
    Release({0.9f, 0.1f});
    Frames(1);
    const Vector3 stopped = player->transform()->position();
    Frames(5);
    EXPECT_EQ(player->transform()->position(), stopped) << "no finger, no running";
}

TEST_F(SteerRun, TheRunAnimationStopsOnTheFrameTheFingerLifts) {
    Player* player = RiggedPlayer();
    Frames(1);
    Press({0.5f, 0.4f});
    Frames(3);
    ASSERT_TRUE(player->anim->GetBool(player->runID));
    Release({0.5f, 0.4f});
    Frames(1);
    EXPECT_FALSE(player->anim->GetBool(player->runID));
}

TEST_F(SteerRun, AfterAShortDragAStillFingerKeepsTheHeadingItGave) {
    // The anchor lands on the finger at once, so a finger that stops moving stops the turning.
    Player* player = BarePlayer();
    Frames(1);
    Press({0.4f, 0.5f});
    Frames(1);
    MoveTo({0.5f, 0.5f});
    Frames(1);
    const float turned = test::Yaw(player->transform());
    ASSERT_NEAR(turned, 8.1608f, 0.02f);
    Frames(10);
    EXPECT_NEAR(test::Yaw(player->transform()), turned, 1e-3f);
}

struct CorridorCase {
    const char* name;
    float drag;  // sideways [Units: viewport]
    float wall;  // the x he ends up against
};

class SteerCorridor : public test::PlayerStage, public ::testing::WithParamInterface<CorridorCase> {};

TEST_P(SteerCorridor, XStopsAtTheEdgeWhileZRunsOn) {
    Player* player = BarePlayer();
    Frames(1);
    Press({0.5f - GetParam().drag / 2, 0.5f});
    Frames(1);
    MoveTo({0.5f + GetParam().drag / 2, 0.5f});  // a full turn toward the side at once
    float lastZ = player->transform()->position().z;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        const Vector3 at = player->transform()->position();
        ASSERT_LE(std::abs(at.x), 5.0f) << "frame " << frame;
        EXPECT_NEAR(at.y, 0, 1e-5f);
        if (frame > 60) {
            EXPECT_EQ(at.x, GetParam().wall);
            // At 60 degrees the forward part of the speed is 20 cos 60 = 10 units per second.
            EXPECT_NEAR(at.z - lastZ, 10 * test::kFrame, 1e-4f);
        }
        lastZ = at.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Player, SteerCorridor,
                         ::testing::Values(CorridorCase{"Right", 0.8f, 5}, CorridorCase{"Left", -0.8f, -5}),
                         test::CaseNames{});

struct GateCase {
    const char* name;
    GameState state;
    bool dead;
    bool jumping;
    bool runs;
};

class SteerGate : public test::PlayerStage, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SteerGate, RunsOnlyInPlayOrTheFinishZoneAliveAndOnTheGround) {
    const GateCase& c = GetParam();
    Player* player = BarePlayer();
    Frames(1);
    Press({0.5f, 0.5f});
    Frames(1);  // the press itself: in the menu it would start the game
    GameController::State = c.state;
    player->isDead = c.dead;
    player->isJumpDown = c.jumping;
    const Vector3 before = player->transform()->position();
    MoveTo({0.8f, 0.6f});
    Frames(3);
    const bool moved = player->transform()->position() != before;
    EXPECT_EQ(moved, c.runs);
    EXPECT_EQ(test::Yaw(player->transform()) != 0, c.runs) << "turns exactly when he runs";
}

INSTANTIATE_TEST_SUITE_P(Player, SteerGate,
                         ::testing::Values(GateCase{"Playing", PLAYING, false, false, true},
                                           GateCase{"LevelEnd", LEVELEND, false, false, true},
                                           GateCase{"Menu", STARTING, false, false, false},
                                           GateCase{"Complete", COMPLETE, false, false, false},
                                           GateCase{"GameOver", GAMEOVER, false, false, false},
                                           GateCase{"Dead", PLAYING, true, false, false},
                                           GateCase{"JumpingDown", PLAYING, false, true, false}),
                         test::CaseNames{});

struct TurnerCase {
    const char* name;
    GameState state;
    Vector2 drag;
    float yaw;
};

class SteerTurner : public test::PlayerStage, public ::testing::WithParamInterface<TurnerCase> {};

TEST_P(SteerTurner, TurnsUpToNinetyDegreesInPlayAndNeverMoves) {
    const TurnerCase& c = GetParam();
    platform::GameObject* object = platform::GameObject::Create("Turner");
    object->transform()->SetPosition({1, 2, 3});
    object->AddComponent<PlayerController>();
    GameController::State = c.state;
    Frames(1);
    const Vector2 from = Vector2(0.5f, 0.5f) - c.drag * 0.5f;
    Press(from);
    Frames(1);
    MoveTo(from + c.drag);
    Frames(1);
    EXPECT_NEAR(test::Yaw(object->transform()), c.yaw, 0.02f);
    EXPECT_EQ(object->transform()->position(), Vector3(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Player, SteerTurner,
                         ::testing::Values(TurnerCase{"Right", PLAYING, {0.8f, 0}, 90},
                                           TurnerCase{"Down", PLAYING, {0, -0.8f}, -90},
                                           TurnerCase{"UpAndLeft", PLAYING, {-0.6f, 0.6f}, -45},
                                           TurnerCase{"NotAtTheFinish", LEVELEND, {0.8f, 0}, 0}),
                         test::CaseNames{});

}  // namespace

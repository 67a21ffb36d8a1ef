// The runner's actions: handing out hang points, throwing the enemies off, the run blend,
// the jump down between segments and the finish turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "flow/GameEvents.h"
#include "platform/anim/animator.h"
#include "platform/ui/image.h"
#include "player_fixture.h"
#include "support/case_names.h"

namespace {

using platform::Vector3;
using ::testing::ElementsAre;

struct HangCase {
    const char* name;
    std::vector<Vector3> points;  // positions on the runner, in list order
    // Read by the same index as points, so both lists need the same length.
    std::vector<bool> inUse;
    Vector3 enemy;
    // A -1 stands for a null result, not for a position in the list.
    int expected;  // index into points, -1 for none
};

class HangPointChoice : public test::PlayerStage, public ::testing::WithParamInterface<HangCase> {};

TEST_P(HangPointChoice, NearestFreePointEarlierOnATie) {
    const HangCase& c = GetParam();
    Player* player = BarePlayer();
    // Moving the runner off the origin shows whether world positions are compared. In the tie
    // case, local positions would put the first point 12 away from the enemy's (0, 0, 10) and the
    // second about 10.2, so the wrong one would win.
    player->transform()->SetPosition({0, 0, 10});
    std::vector<HangPoint*> points;
    for (size_t i = 0; i < c.points.size(); ++i) {
        platform::GameObject* object = platform::GameObject::Create("HangPoint_" + std::to_string(i));
        object->transform()->SetParent(player->transform(), false);
        object->transform()->SetLocalPosition(c.points[i]);
        points.push_back(object->AddComponent<HangPoint>());
        points.back()->isUse = c.inUse[i];
        player->HangPoints.push_back(points.back());
    }
    Frames(1);
    // The enemy gets the same shift of 10 as the runner, so the distances are those the case's own
    // numbers give: 3, 1 and 2 in "Nearest", which picks index 1.
    HangPoint* got = player->GetHangPoint(c.enemy + Vector3(0, 0, 10));
    EXPECT_EQ(got, c.expected < 0 ? nullptr : points[static_cast<size_t>(c.expected)]);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i]->isUse, c.inUse[i]) << "handing out claims nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Player, HangPointChoice,
    ::testing::Values(HangCase{"NoPoints", {}, {}, {0, 0, 0}, -1},
                      HangCase{"AllInUse", {{1, 0, 0}, {2, 0, 0}}, {true, true}, {0, 0, 0}, -1},
                      HangCase{"Nearest", {{3, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {false, false, false}, {0, 0, 0}, 1},
                      HangCase{"TieGoesToTheEarlier", {{0, 0, -2}, {2, 0, 0}, {0, 2, 0}}, {false, false, false}, {0, 0, 0}, 0},
                      HangCase{"NearerInUseIsSkipped", {{1, 0, 0}, {4, 0, 0}}, {true, false}, {0, 0, 0}, 1}),
    test::CaseNames{});

class HangPointReuse : public test::PlayerStage {};

TEST_F(HangPointReuse, APointFreedAgainIsHandedOutAgain) {
    Player* player = RiggedPlayer();
    Frames(1);
    // Guards the index 7 used below and shows that the rig brought its hang points along.
    ASSERT_GE(player->HangPoints.size(), 20u);
    for (auto& point : player->HangPoints) point->isUse = true;
    EXPECT_EQ(player->GetHangPoint({0, 1, -3}), nullptr);
    // With every other point in use, this one has to be returned however far it lies from the
    // enemy.
    HangPoint* freed = player->HangPoints[7].get();
    freed->isUse = false;
    EXPECT_EQ(player->GetHangPoint({0, 1, -3}), freed);
}

// Hangs on the explosion event as a hanging enemy would, and counts the calls.
class ExplosionListener : public platform::Component {
public:
    void Explode() { ++heard; }
    int heard = 0;
};

struct ExplosionCase {
    const char* name;
    // The entries pushed are null, so only the length of the list carries meaning here.
    int hanging;  // entries in the level's list of hanging enemies
    bool listening;
    // Whether the listener should hear the event. "NobodyListens" expects false although one enemy
    // hangs, because nothing was attached; that case covers raising the event with no one on it.
    bool raised;
};

class PlayerExplosion : public test::PlayerStage, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(PlayerExplosion, BuzzesFillsTheBarAndLightensTheRunWhetherOrNotAnyoneHangs) {
    const ExplosionCase& c = GetParam();
    Player* player = RiggedPlayer();
    auto* listener = platform::GameObject::Create("Listener")->AddComponent<ExplosionListener>();
    if (c.listening) GameEvents::Ins()->OnEnemyExplosion.Add<ExplosionListener, &ExplosionListener::Explode>(listener);
    for (int i = 0; i < c.hanging; ++i) controller->LM->hangEnemies.push_back(nullptr);
    Frames(1);
    CanvasController* canvas = CanvasController::Ins();
    // The bar starts at 0.3 and the blend at 0.7, away from the expected 1 and 0, so values that
    // were merely left alone cannot pass.
    canvas->healthBar->SetFillAmount(0.3f);
    player->anim->SetFloat(player->hangCountID, 0.7f);

    player->ExplosionEnemies();
    // Four frames at 60 a second are about 0.067 s, longer than a blend of 50 ms. Three would add
    // up to just 0.05 s and could fall short through rounding.
    Frames(4);
    EXPECT_EQ(listener->heard, c.raised ? 1 : 0);
    // The exact list means one buzz, also in the case where nobody hangs and the event stays
    // silent.
    EXPECT_THAT(haptics.names(), ElementsAre("medium impact"));
    EXPECT_EQ(canvas->healthBar->fillAmount(), 1.0f);
    EXPECT_EQ(player->anim->GetFloat(player->hangCountID), 0.0f);
    EXPECT_EQ(GameController::State, PLAYING);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerExplosion,
                         ::testing::Values(ExplosionCase{"NobodyHangs", 0, true, false},
                                           ExplosionCase{"OneHangs", 1, true, true},
                                           ExplosionCase{"TwoHang", 2, true, true},
                                           ExplosionCase{"NobodyListens", 1, false, false}),
                         test::CaseNames{});

struct BlendCase {
    const char* name;
    float frame;     // [Units: s]
    // The smallest count whose frame times sum to at least 0.05 s: 0.02 s gives 0.04 after two
    // frames and 0.06 after three, so 3; 1/64 s gives about 0.047 after three and 0.0625 after
    // four, so 4.
    int lastFrame;  // the frame after the call at which the target is reached
};

class PlayerRunBlend : public test::PlayerStage, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(PlayerRunBlend, ReachesTheTargetOnTheFirstFrameWhoseTimesAddUpToFiftyMilliseconds) {
    const BlendCase& c = GetParam();
    Player* player = RiggedPlayer();
    // The frames before the call have the case's length too, so no frame time of another size can
    // enter the sum.
    Frames(2, c.frame);
    player->anim->SetFloat(player->hangCountID, 0.2f);
    player->RunBlend(0.6f);
    EXPECT_EQ(player->anim->GetFloat(player->hangCountID), 0.2f) << "the call's own frame writes the start value";
    for (int frame = 1; frame <= c.lastFrame; ++frame) {
        Frames(1, c.frame);
        const float value = player->anim->GetFloat(player->hangCountID);
        // Before the last frame the value must lie strictly between start and target, which rules
        // out both a late start and an early jump to the end.
        if (frame < c.lastFrame) {
            EXPECT_GT(value, 0.2f) << "frame " << frame;
            EXPECT_LT(value, 0.6f) << "frame " << frame;
        } else {
            // Compared exactly: the last step has to land on the target itself. With 0.025 s the
            // sum meets 0.05 s without overshooting, so reaching the end must count as finished.
            EXPECT_EQ(value, 0.6f) << "frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerRunBlend,
                         ::testing::Values(BlendCase{"ExactlyAtTheEnd", 0.025f, 2}, BlendCase{"Past", 0.02f, 3},
                                           BlendCase{"SixtyFourthsOfASecond", 1.0f / 64, 4}),
                         test::CaseNames{});

class JumpDownRoutine : public test::PlayerStage {
protected:
    // The effect's source object is itself a root with this name, so 1 means no effect was spawned
    // and 2 means one copy was.
    static int CountRoots(const std::string& name) {
        int count = 0;
        for (platform::GameObject* root : platform::Engine::Current().scene().roots()) count += root->name() == name;
        return count;
    }
};

TEST_F(JumpDownRoutine, CarriesTheRunnerDownOneSegmentAndSteeringWaitsForTheJumpStateToEnd) {
    Player* player = RiggedPlayer();
    platform::GameObject* dust = platform::GameObject::Create("Dust");
    dust->transform()->SetPosition({0, -100, 0});
    controller->jumpDownPS = dust->transform();
    // An x away from the centre makes a sideways pull toward the middle visible in the check on
    // each frame.
    player->transform()->SetPosition({1.5f, 0, 0});
    Frames(1);
    // The pointer goes down and stays down, since the jump has to start from a run.
    Press({0.5f, 0.5f});
    Frames(20);
    ASSERT_TRUE(player->anim->GetBool(player->runID));
    const Vector3 takeOff = player->transform()->position();

    player->JumpDown();
    ASSERT_TRUE(player->isJumpDown);
    // A copy of the handle, kept to prove that a second call in the air leaves the running routine
    // in place instead of replacing it.
    const platform::RoutineHandle jump = player->jumpRoutine;
    int frames = 0;
    // The cap of 200 frames turns a jump that never ends into a failed check rather than a hang.
    while (player->jumpRoutine.running() && frames < 200) {
        if (frames == 30) {
            player->JumpDown();  // the next segment's exit, reached in the air
            EXPECT_EQ(player->jumpRoutine, jump);
        }
        // The pointer is lifted in mid-air; the checks at the end of the test look at what remains
        // of it.
        if (frames == 40) Release({0.5f, 0.5f});
        Frames(1);
        ++frames;
        EXPECT_EQ(player->transform()->position().x, takeOff.x) << "frame " << frames;
    }
    // The frame of the call is the first of the jump's frames (at curve time 0).
    EXPECT_GE(frames, 66);
    // At 60 frames a second, 66 frames are 1.1 s; the extra one allows for rounding in the summed
    // times.
    EXPECT_LE(frames, 67);
    const Vector3 landed = player->transform()->position();
    // The curve's last key is -10 at 3.8, so the landing is one segment of 10 units below the
    // take-off. The exact comparison requires the final height to come from the end of the curve,
    // not from the last frame before it.
    EXPECT_EQ(landed.y, takeOff.y + test::TestJumpCurve().Evaluate(3.8f));
    EXPECT_LT(landed.z, takeOff.z + 22);
    // At 20 units a second, 1.1 s cover 22 units. The landing may fall short by one frame's
    // travel, 20/60 or a third of a unit, with a small margin for rounding.
    EXPECT_GE(landed.z, takeOff.z + 22 - 20 * test::kFrame - 1e-3f);
    EXPECT_EQ(CountRoots("Dust"), 2) << "one landing effect";
    EXPECT_TRUE(player->isJumpDown) << "until the jump state is left";

    // The routine is over but isJumpDown is still set, and that flag alone has to keep a new jump
    // from starting.
    player->JumpDown();  // landed, but the jump animation still plays
    EXPECT_FALSE(player->jumpRoutine.running());
    int waited = 0;
    while (player->isJumpDown && waited < 60) {
        Frames(1);
        ++waited;
        EXPECT_EQ(player->transform()->position(), landed) << "no steering while the jump state lasts";
    }
    EXPECT_FALSE(player->isJumpDown) << "the jump state's handler gives the steering back";
    EXPECT_LT(waited, 20);
    Frames(2);
    EXPECT_TRUE(player->anim->GetBool(player->runID)) << "a release in the air goes unseen";
    // No pointer is held any more, yet the run parameter stays set: the lift came while the jump
    // had control.
    EXPECT_FALSE(player->holding);
    // Still the source and one copy, so neither of the two extra calls led to a landing of its
    // own.
    EXPECT_EQ(CountRoots("Dust"), 2);
}

TEST_F(JumpDownRoutine, ADeathInTheAirEndsTheJumpWithoutALanding) {
    Player* player = RiggedPlayer();
    platform::GameObject* dust = platform::GameObject::Create("Dust");
    dust->transform()->SetPosition({0, -100, 0});
    controller->jumpDownPS = dust->transform();
    Frames(1);
    player->JumpDown();
    Frames(20);
    ASSERT_TRUE(player->jumpRoutine.running());
    player->Dead({0, 0, 0});
    // Checked with no frame in between, so the death itself must stop the routine rather than
    // leave it to the next update.
    EXPECT_FALSE(player->jumpRoutine.running());
    // With the 20 frames before the death this makes 100, well beyond the 66 or 67 a full jump
    // takes.
    Frames(80);  // past where the jump would have landed
    EXPECT_EQ(CountRoots("Dust"), 1) << "no landing effect";
}

class PlayerFinishTurn : public test::PlayerStage {};

// The finish turn lasts 0.65 s: at 60 frames a second, 39 frames after the call, give or take
// the rounding of the summed frame times.
TEST_F(PlayerFinishTurn, LastsSixtyFiveHundredthsOfASecond) {
    Player* player = RiggedPlayer();
    GameController::State = LEVELEND;
    Frames(1);
    Press({0.5f, 0.5f});
    Frames(2);
    player->Dancing();
    int frames = 0;
    // The run parameter is true when the turn begins and is cleared when it ends, so counting the
    // frames until it drops measures the turn.
    while (player->anim->GetBool(player->runID) && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 38);
    EXPECT_LE(frames, 40);
}


struct FacingCase {
    const char* name;
    // The heading before the turn. Both signs are covered, so the turn is tried from either side.
    float yaw;  // [degrees]
};

class PlayerFinish : public test::PlayerStage, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(PlayerFinish, TurnsToFaceBackDownTheCourseThenDances) {
    Player* player = RiggedPlayer();
    player->transform()->SetRotation(platform::Euler(0, GetParam().yaw, 0));
    GameController::State = LEVELEND;
    Frames(1);
    Press({0.5f, 0.5f});
    Frames(2);
    player->Dancing();
    EXPECT_TRUE(player->isDead) << "he stops at once";
    // In the fixture's scene, the camera's first child is the "Speedlines" object.
    EXPECT_FALSE(platform::GameObject::Find("Main Camera")->transform()->GetChild(0)->gameObject()->activeSelf());
    const Vector3 at = player->transform()->position();
    // 20 frames are about 0.33 s, still inside the 0.65 s turn; the 25 after them bring it to 0.75
    // s, just past its end.
    Frames(20);
    EXPECT_TRUE(player->anim->GetBool(player->runID)) << "runs on the spot through the turn";
    Frames(25);
    // An exact comparison, so the turn must finish on the target rotation itself, whichever yaw it
    // started from.
    EXPECT_EQ(player->transform()->rotation(), platform::Euler(0, 180, 0));
    EXPECT_EQ(player->transform()->position(), at);
    EXPECT_FALSE(player->anim->GetBool(player->runID));
    // Leaves the animator time to pass from the run into the dance once the run parameter is
    // cleared.
    Frames(20);
    EXPECT_TRUE(player->anim->GetCurrentAnimatorStateInfo(0).IsName("Dance"));
    EXPECT_EQ(GameController::State, LEVELEND);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerFinish,
                         ::testing::Values(FacingCase{"YawMinus60", -60.0f}, FacingCase{"Yaw0", 0.0f},
                                           FacingCase{"Yaw45", 45.0f}, FacingCase{"Yaw60", 60.0f}),
                         test::CaseNames{});

}  // namespace

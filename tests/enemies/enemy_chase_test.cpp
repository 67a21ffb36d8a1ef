// Enemies chase a free hang point on the runner, claim it close by, glide on and weigh him down.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "enemies/enemy_fixture.h"
#include "support/case_names.h"

namespace {

using test::EnemyStage;

struct RangeCase {
    const char* name;
    float distance;
    bool follows;
};

class EnemyChaseRange : public EnemyStage, public ::testing::WithParamInterface<RangeCase> {};

// The stage puts the runner at the origin, so z is the distance to him. One frame is enough to be
// given a point, but even the nearest case, 6, is too far to claim it.
TEST_P(EnemyChaseRange, RequestsAPointOnlyWithinRange) {
    Enemy* enemy = MakeEnemy({0, 0, GetParam().distance});
    Frames(1);
    EXPECT_EQ(enemy->following(), GetParam().follows);
    EXPECT_EQ(enemy->currentHangPoint() != nullptr, GetParam().follows);
    EXPECT_EQ(Runs(enemy), GetParam().follows);
    EXPECT_FALSE(enemy->hanging());
    EXPECT_EQ(Hanging(), 0u);
}

// 25 is in range and 25.5 is not, so an idle enemy's limit includes 25. A follower's limit does
// not: in EnemyFollowerGivesUpAtRangeAndComesBack one standing at exactly 25 gives up.
INSTANTIATE_TEST_SUITE_P(Distances, EnemyChaseRange,
                         ::testing::Values(RangeCase{"beyond", 25.5f, false}, RangeCase{"edge", 25, true},
                                           RangeCase{"inside", 24, true}, RangeCase{"near", 6, true}),
                         test::CaseNames{});

// At 40 the enemy is beyond the chase range, so no chase can be what enables the agent: the
// enemy's own start has to do it.
TEST_F(EnemyStage, EnemyStartSwitchesItsAgentOnWhateverItWasMadeWith) {
    Enemy* enemy = MakeEnemy({0, 0, 40});
    enemy->GetComponent<platform::NavMeshAgent>()->SetEnabled(false);
    Frames(1);
    ASSERT_NE(enemy->agent.get(), nullptr);
    EXPECT_TRUE(AgentOn(enemy)) << "on at start, with no destination: the enemy stands";
    EXPECT_FALSE(Runs(enemy));
}

// Takes one enemy through following at 24, giving up at exactly 25 and following again at 20.
// Giving up must clear the point's flag, the run animation and the agent together; coming back
// must restore the last two.
TEST_F(EnemyStage, EnemyFollowerGivesUpAtRangeAndComesBack) {
    Enemy* enemy = MakeEnemy({0, 0, 24});
    Frames(1);
    ASSERT_TRUE(enemy->following());
    HangPoint* point = enemy->currentHangPoint();
    point->isUse = true;  // whatever flag the point carries, giving up frees it
    enemy->transform()->SetPosition({0, 0, 25});
    Frames(1);
    EXPECT_FALSE(enemy->following());
    EXPECT_FALSE(point->isUse);
    EXPECT_FALSE(Runs(enemy));
    EXPECT_FALSE(AgentOn(enemy));
    enemy->transform()->SetPosition({0, 0, 20});
    Frames(1);
    EXPECT_TRUE(enemy->following());
    EXPECT_TRUE(Runs(enemy));
    EXPECT_TRUE(AgentOn(enemy));
}

// At 3 the enemy is near enough both to follow and to claim, so the taken points alone hold it
// back. Its current point stays null meanwhile.
TEST_F(EnemyStage, EnemyStaysIdleWhenEveryPointIsTaken) {
    for (HangPoint* p : points) p->isUse = true;
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(3);
    EXPECT_EQ(enemy->currentHangPoint(), nullptr);
    EXPECT_FALSE(enemy->following());
    EXPECT_FALSE(enemy->hanging());
    EXPECT_EQ(Hanging(), 0u);
    points[0]->isUse = false;  // asks again every frame
    Frames(1);
    EXPECT_TRUE(enemy->hanging());
    EXPECT_EQ(enemy->currentHangPoint(), points[0]);
}

TEST_F(EnemyStage, EnemyDoesNothingOutsidePlay) {
    GameController::State = STARTING;
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(2);
    EXPECT_FALSE(enemy->following());
    EXPECT_FALSE(enemy->hanging());
    EXPECT_TRUE(AgentOn(enemy));  // set up at start, left alone
}

struct ClaimCase {
    const char* name;
    float distance;
    bool claims;
};

class EnemyClaim : public EnemyStage, public ::testing::WithParamInterface<ClaimCase> {};

// Requesting at 10 first gives the enemy a point it cannot claim yet; the move then puts it at the
// tested distance from the runner.
TEST_P(EnemyClaim, ClaimsOnlyStrictlyInsideSixUnits) {
    Enemy* enemy = MakeEnemy({0, 0, 10});
    Frames(1);
    ASSERT_TRUE(enemy->following());
    HangPoint* point = enemy->currentHangPoint();
    enemy->transform()->SetPosition({GetParam().distance, 0, 0});
    Frames(1);
    EXPECT_EQ(enemy->hanging(), GetParam().claims);
    // Following and hanging exclude each other here, and the point is marked in use by the claim,
    // not by the request: at 6.0 the enemy still follows it with isUse false.
    EXPECT_EQ(enemy->following(), !GetParam().claims);
    EXPECT_EQ(point->isUse, GetParam().claims);
    EXPECT_EQ(Hanging(), GetParam().claims ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Distances, EnemyClaim,
                         ::testing::Values(ClaimCase{"inside", 5.9f, true}, ClaimCase{"edge", 6.0f, false}),
                         test::CaseNames{});

TEST_F(EnemyStage, EnemySecondFollowerOfAPointPicksAnother) {
    Enemy* first = MakeEnemy({0, 0, 10});
    Enemy* second = MakeEnemy({0, 0, 10.5f});
    Frames(1);
    ASSERT_EQ(first->currentHangPoint(), second->currentHangPoint());
    HangPoint* shared = first->currentHangPoint();
    first->transform()->SetPosition({0, 0, 5});
    Frames(1);
    EXPECT_TRUE(first->hanging());
    // The second enemy loses the point in the frame the first claims it, and gets a new one a
    // frame later. Its run animation stays on across that gap, while giving up at range stops it.
    EXPECT_FALSE(second->following());
    EXPECT_TRUE(Runs(second));  // lost the point but still on its feet
    Frames(1);
    EXPECT_TRUE(second->following());
    EXPECT_NE(second->currentHangPoint(), shared);
    EXPECT_TRUE(shared->isUse);
}

TEST_F(EnemyStage, EnemyGlidesOntoThePointThenCountsTheLoad) {
    const size_t tapsBefore = haptics.played().size();
    const platform::Vector3 start{0, 0, 4};
    Enemy* enemy = MakeEnemy(start);
    const platform::Quaternion facing = platform::Euler(0, 120, 0);  // away from any hang point's turn
    enemy->transform()->SetRotation(facing);
    Frames(1);
    // 4 is inside the claim distance, so this one frame both requests and claims. The claim lists
    // the enemy and switches its agent off; parent, health, haptic tap and explosion event wait
    // for the end of the glide.
    ASSERT_TRUE(enemy->hanging());
    HangPoint* point = enemy->currentHangPoint();
    EXPECT_EQ(enemy->transform()->position(), start);  // no move in the frame of the claim
    EXPECT_FALSE(AgentOn(enemy));
    EXPECT_EQ(Hanging(), 1u);                          // listed at once...
    EXPECT_FLOAT_EQ(Health(), 1);                      // ...counted only at the end
    EXPECT_EQ(controller->GE->OnEnemyExplosion.size(), 0u);
    Frames(10);                                        // 11/60 s: still gliding
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
    // Part way round from its own facing to the point's, as it is part way there.
    const platform::Quaternion turned = enemy->transform()->rotation();
    // Two unit quaternions have a dot product of 1 or -1 when they stand for the same rotation,
    // hence the absolute value; a result below 0.9999 means the two differ.
    EXPECT_LT(std::abs(glm::dot(turned, facing)), 0.9999f) << "turning during the glide";
    EXPECT_LT(std::abs(glm::dot(turned, point->transform()->rotation())), 0.9999f) << "not there yet";
    EXPECT_FLOAT_EQ(Health(), 1);
    EXPECT_EQ(haptics.played().size(), tapsBefore);
    Glide();
    EXPECT_EQ(enemy->transform()->parent(), point->transform()->parent());
    EXPECT_EQ(enemy->transform()->localPosition(), point->transform()->localPosition());
    EXPECT_EQ(enemy->transform()->localRotation(), point->transform()->localRotation());
    EXPECT_FLOAT_EQ(Health(), test::HealthFor(1));
    EXPECT_NEAR(Blend(), 0.05f, 1e-6f);
    EXPECT_EQ(haptics.played().size(), tapsBefore + 1);
    EXPECT_EQ(controller->GE->OnEnemyExplosion.size(), 1u);
}

// An enemy is handed the free point nearest to itself, not to the runner's centre.
TEST_F(EnemyStage, EnemyRunsForTheFreePointNearestToItself) {
    const platform::Vector3 at{5, 1, 12};
    Enemy* enemy = MakeEnemy(at);
    Frames(1);
    ASSERT_TRUE(enemy->following());
    HangPoint* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (HangPoint* point : points) {
        const float d = glm::distance(point->transform()->position(), at);  // where it stood when it asked
        if (d < best) best = d, nearest = point;
    }
    EXPECT_EQ(enemy->currentHangPoint(), nearest);
}

// The glide's turn: its rotation is the normalised blend from its own to the point's, by the
// fraction of the 0.3 s flown (the claim's frame flies none of it).
TEST_F(EnemyStage, EnemyTurnsTowardThePointByTheFractionOfTheGlideFlown) {
    Enemy* enemy = MakeEnemy({0, 0, 4});
    const platform::Quaternion facing = platform::Euler(0, 120, 0);
    enemy->transform()->SetRotation(facing);
    Frames(1);
    ASSERT_TRUE(enemy->hanging());
    const platform::Quaternion point = enemy->currentHangPoint()->transform()->rotation();
    Frames(9);
    // With frames of 1/60 s this is 0.15 / 0.3 = 0.5, half the glide.
    const float f = 9 * test::kFrame / 0.3f;  // nine frames of the glide after the claim
    // A quaternion and its negative are the same rotation. Negating the target when the dot
    // product is below zero makes the blend take the shorter way round.
    const platform::Quaternion to = glm::dot(facing, point) < 0 ? -point : point;
    const platform::Quaternion expected = glm::normalize(facing * (1 - f) + to * f);
    EXPECT_NEAR(std::abs(glm::dot(enemy->transform()->rotation(), expected)), 1.0f, 1e-5f);
}

// 0.3 s at 60 frames a second: attached 18 frames after the claim, give or take the rounding
// of the summed frame times.
TEST_F(EnemyStage, EnemyGlideLastsThreeTenthsOfASecond) {
    Enemy* enemy = MakeEnemy({0, 0, 4});
    Frames(1);
    ASSERT_TRUE(enemy->hanging());
    int frames = 0;
    while (!enemy->transform()->parent() && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 19);
}

TEST_F(EnemyStage, EnemyGlideCountsGlidersStillOnTheirWay) {
    Enemy* early = MakeEnemy({0, 0, 4});
    Frames(10);
    // The first enemy claims in frame 1 and attaches near frame 19; this one claims in frame 11
    // and would attach near frame 29. The test stops at frame 25, so the bar shows 0.9 with one
    // rider attached: the load is the number listed, gliders included.
    MakeEnemy({0, 0, -4});  // claims while the first is still gliding
    Frames(15);
    ASSERT_NE(early->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(Health(), test::HealthFor(2));
}

struct LoadCase {
    const char* name;
    int enemies;
    GameState state;
};

class EnemyLoad : public EnemyStage, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(EnemyLoad, EachHangingEnemyTakesOneTwentieth) {
    GameController::State = GetParam().state;
    for (int k = 0; k < GetParam().enemies; ++k) {
        // Spreads the enemies evenly round a circle of radius 3, inside the claim distance, so
        // that all of them claim in one frame.
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(GetParam().enemies);
        MakeEnemy({3 * std::sin(a), 0, 3 * std::cos(a)});
    }
    Frames(1);
    ASSERT_EQ(Hanging(), static_cast<size_t>(GetParam().enemies));
    Glide();
    // An exact comparison works because HealthFor multiplies in float before it adds 1, rounding
    // as the game does. For twenty, 20 * -0.05f rounds to -1 and the sum is exactly 0.
    EXPECT_EQ(Health(), test::HealthFor(GetParam().enemies));
    if (GetParam().enemies == 20) {
        EXPECT_EQ(Health(), 0.0f);  // twenty riders empty the bar exactly
    }
    EXPECT_NEAR(Blend(), 0.05f * static_cast<float>(GetParam().enemies), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Counts, EnemyLoad,
                         ::testing::Values(LoadCase{"OneWhilePlaying", 1, PLAYING},
                                           LoadCase{"ThreeWhilePlaying", 3, PLAYING},
                                           LoadCase{"SevenAtTheLevelEnd", 7, LEVELEND},
                                           LoadCase{"TwentyAtTheLevelEnd", 20, LEVELEND}),
                         test::CaseNames{});

struct StopCase {
    const char* name;
    GameState state;
};

class EnemyStop : public EnemyStage, public ::testing::WithParamInterface<StopCase> {};

// The chaser at 20 is still on foot and the rider at 3 has attached when the state changes.
// Checking the run just before shows that the chaser's stop comes from the state.
TEST_P(EnemyStop, EveryEnemyStopsAtTheEnd) {
    Enemy* chaser = MakeEnemy({0, 0, 20});
    Enemy* rider = MakeEnemy({0, 0, 3});
    Frames(1);
    Glide();
    ASSERT_TRUE(Runs(chaser));
    GameController::State = GetParam().state;
    Frames(1);
    for (Enemy* e : {chaser, rider}) {
        EXPECT_FALSE(Runs(e));
        EXPECT_FALSE(AgentOn(e));
    }
}

INSTANTIATE_TEST_SUITE_P(States, EnemyStop,
                         ::testing::Values(StopCase{"Complete", COMPLETE}, StopCase{"GameOver", GAMEOVER}),
                         test::CaseNames{});

TEST_F(EnemyStage, EnemyHangingNeverChasesAgain) {
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(1);
    Glide();
    platform::Transform* parent = enemy->transform()->parent();
    ASSERT_NE(parent, nullptr);
    // 200 units is far past the range at which a follower gives up. The rider keeps its parent and
    // its place in the list instead.
    player->transform()->SetPosition({0, 0, 200});
    Frames(3);
    EXPECT_FALSE(enemy->following());
    EXPECT_EQ(enemy->transform()->parent(), parent);
    EXPECT_EQ(Hanging(), 1u);
}

}  // namespace

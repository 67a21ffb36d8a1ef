// The course the level builder lays out: segments, placement rhythm, obstacle draws,
// finish-line rows and buildings.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <map>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "level/EnemyPlacer.h"
#include "level/Ground.h"
#include "level/LevelManager.h"
#include "level/Obstacle.h"
#include "platform/core/content.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Json;
using platform::Vector3;

// Builds a course from tiny templates and reads it back from the scene. A test sets the level,
// takes an inactive builder from Builder, changes its fields if it needs to, activates it and runs
// one frame; Named then collects what was laid, by name and along z.
class LevelBuilder : public test::EngineTest {
protected:
    // The level number is static and outlives the test's engine, so it is reset before and after;
    // otherwise one test's level would decide the length of another's course.
    void SetUp() override { ResetStaticGameState(); }
    void TearDown() override { ResetStaticGameState(); }
    GameObject* Template(const std::string& json) {
        GameObject* root = nullptr;
        std::string error;
        // A template that cannot be built fails the test with the loader's own message.
        EXPECT_TRUE(platform::BuildObjectTree(Json::parse(json), "test.json", nullptr, templates, root, error)) << error;
        return root;
    }

    // A level builder with small stand-in templates; `chances` gives one obstacle kind each.
    LevelManager* Builder(std::vector<float> chances, int buildingKinds = 2, int finishChildren = 4) {
        GameObject* object = GameObject::Create("LevelManager");
        object->SetActive(false);  // fields first, then the build at its start
        LevelManager* builder = object->AddComponent<LevelManager>();
        // The children's names do not begin with "Ground", so a search for that prefix counts
        // segments and not their parts. The group's "Area" below follows the same rule.
        builder->groundTemplate = Template(R"({"name": "Ground", "components": [{"type": "Ground"}],
            "children": [{"name": "Slab"}, {"name": "Exit"}]})");
        builder->enemyPlacerTemplate = Template(R"({"name": "Group", "components": [{"type": "EnemyPlacer"}],
            "children": [{"name": "Area", "scale": [5, 1, 6]}]})");
        builder->enemyTemplate = Template(R"({"name": "Enemy", "tag": "Enemy"})");
        builder->diamonTemplate = Template(R"({"name": "Diamond", "tag": "Diamond"})")->transform();
        for (size_t i = 0; i < chances.size(); ++i) {
            // The raw string is closed around the index, so the kinds are named Obstacle0,
            // Obstacle1 and so on. Tests tell the kinds apart by these names and find them
            // together by the prefix.
            GameObject* kind = Template(R"({"name": "Obstacle)" + std::to_string(i) + R"(", "tag": "Obstacle",
                "components": [{"type": "Obstacle"}]})");
            kind->GetComponent<Obstacle>()->chance = chances[i];
            builder->obstacles.push_back(kind->GetComponent<Obstacle>());
        }
        // The height of 4 is there to be recognised: a building test checks that placed copies
        // keep it.
        for (int i = 0; i < buildingKinds; ++i) {
            builder->buildings.push_back(
                Template(R"({"name": "Building)" + std::to_string(i) + R"(", "position": [0, 4, 0]})")->transform());
        }
        GameObject* finish = GameObject::Create("FinishLine");
        for (int i = 0; i < finishChildren; ++i) {
            GameObject* row = GameObject::Create("Row" + std::to_string(i));
            row->transform()->SetParent(finish->transform(), false);
            // Rows stand 3 apart, at 20, 23, 26 and 29 from the finish line. With the default four
            // children, two of them get waiting enemies.
            row->transform()->SetLocalPosition({0, 0, 20.0f + 3 * i});
        }
        builder->finishLine = finish->transform();
        return builder;
    }

    // Walks the whole scene with a stack of its own, from the roots down, because placed objects
    // may be roots or children of the builder. The exact counts in the tests rely on the templates
    // not being among the scene's roots.
    static std::vector<GameObject*> Named(const std::string& prefix) {
        std::vector<GameObject*> found;
        std::vector<platform::Transform*> stack;
        for (GameObject* root : platform::Engine::Current().scene().roots()) stack.push_back(root->transform());
        while (!stack.empty()) {
            platform::Transform* t = stack.back();
            stack.pop_back();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (t->gameObject()->name().rfind(prefix, 0) == 0) found.push_back(t->gameObject());
            for (platform::Transform* child : t->children()) stack.push_back(child);
        }
        // Sorting by z gives the order along the course, whatever order the walk found things in.
        // Objects with equal z may come out either way round, so a test that needs them ordered
        // has to break the tie itself.
        std::sort(found.begin(), found.end(), [](GameObject* a, GameObject* b) {
            return a->transform()->position().z < b->transform()->position().z;
        });
        return found;
    }

    // The buildings in the order they were placed: by z, and right before left within the
    // first row, whose pair shares a z.
    static std::vector<GameObject*> BuildingsInPlacementOrder() {
        auto buildings = Named("Building");
        std::stable_sort(buildings.begin(), buildings.end(), [](GameObject* a, GameObject* b) {
            const float za = a->transform()->position().z, zb = b->transform()->position().z;
            return za != zb ? za < zb : a->transform()->position().x > b->transform()->position().x;
        });
        return buildings;
    }

    // One set takes all of a test's templates and lives as long as the fixture, since the builder
    // holds raw pointers to those objects after Template has returned.
    platform::ObjectSet templates;
};

// A level number and the count of segments it should be built with: two on the first level, four
// on the second and the ninth.
struct LengthCase {
    const char* name;
    int level;
    int segments;
};

class CourseLength : public LevelBuilder, public ::testing::WithParamInterface<LengthCase> {};

// Activating the builder after the level is set matters, because the build reads the level to
// choose the number of segments.
TEST_P(CourseLength, SegmentsStepDownAndAheadAndTheFinishFollowsTheLast) {
    GameController::Level = GetParam().level;
    LevelManager* builder = Builder({1});
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto grounds = Named("Ground");
    // Stops here on a wrong count, so that the loop and grounds.back() below have segments to look
    // at.
    ASSERT_EQ(static_cast<int>(grounds.size()), GetParam().segments);
    for (size_t i = 0; i < grounds.size(); ++i) {
        const Vector3 p = grounds[i]->transform()->position();
        // The origins run (y 0, z 36.3), (-10, 150), (-20, 263.7), (-30, 377.4).
        EXPECT_FLOAT_EQ(p.y, -10.0f * i);
        EXPECT_FLOAT_EQ(p.z, 113.7f * i + 36.3f);
        EXPECT_EQ(grounds[i]->GetComponent<Ground>()->exitTriggerGo->activeSelf(), i + 1 < grounds.size())
            << "only the last segment's exit is hidden";
    }
    const Vector3 last = grounds.back()->transform()->position();
    // On the first level the last segment is at 150, which puts the finish line at 247 and at
    // height -10.
    EXPECT_FLOAT_EQ(builder->finishLine->position().z, last.z + 97);
    EXPECT_FLOAT_EQ(builder->finishLine->position().y, last.y);
}

INSTANTIATE_TEST_SUITE_P(Levels, CourseLength,
                         ::testing::Values(LengthCase{"Level1", 1, 2}, LengthCase{"Level2", 2, 4}, LengthCase{"Level9", 9, 4}),
                         test::CaseNames{});

TEST_F(LevelBuilder, EverySegmentGetsSixGroupsAndTwoObstaclesInTheirRhythm) {
    GameController::Level = 1;
    // Two kinds of equal chance: as a kind may not follow itself, the obstacles have to alternate.
    LevelManager* builder = Builder({1, 1});
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto groups = Named("Group");
    const auto obstacles = Named("Obstacle");
    // Level 1 has two segments, hence 2 * 6 groups and 2 * 2 obstacles.
    ASSERT_EQ(groups.size(), 12u);
    ASSERT_EQ(obstacles.size(), 4u);
    // The first segment's first pair stands 6.7 before its origin, the second's 13 before.
    EXPECT_FLOAT_EQ(groups[0]->transform()->position().z, 36.3f - 6.7f);
    // Group 6 is the first one of the second segment, whose origin is at 150, so it stands at 137.
    EXPECT_FLOAT_EQ(groups[6]->transform()->position().z, 150.0f - 13.0f);
    for (size_t pair = 0; pair < 6; ++pair) {
        // The sign of x is dropped because a group may stand on either side of the course.
        EXPECT_FLOAT_EQ(std::abs(groups[2 * pair]->transform()->position().x), 8.6f);
        EXPECT_EQ(groups[2 * pair]->transform()->parent(), builder->transform());
    }
    for (GameObject* obstacle : obstacles) EXPECT_FLOAT_EQ(obstacle->transform()->position().x, 0.0f);
    // The check runs across the segment boundary too: the first obstacle of the second segment
    // must differ from the last of the first.
    for (size_t i = 1; i < obstacles.size(); ++i) {
        EXPECT_NE(obstacles[i]->name(), obstacles[i - 1]->name()) << "never the same kind twice in a row";
    }
    // 4 or 5 enemies in each of the 12 groups, 3 to 6 in each of the finish line's 2 rows.
    const size_t enemies = Named("Enemy").size();
    // With these spans the total lies between 48 + 6 = 54 and 60 + 12 = 72.
    EXPECT_GE(enemies, 12u * 4 + 2 * 3);
    EXPECT_LE(enemies, 12u * 5 + 2 * 6);
}

TEST_F(LevelBuilder, OneGroupInTenGetsARowOfDiamonds) {
    // Ten builds of four segments: 240 groups, about 24 rows of 3 or 4 diamonds.
    size_t diamonds = 0;
    for (int build = 0; build < 10; ++build) {
        GameController::Level = 2;
        // A fixed seed per build makes the count the same on each run of the test, while ten
        // different seeds keep it from resting on one lucky course.
        platform::Random::InitState(500 + build);
        Builder({1})->gameObject()->SetActive(true);
        Frames(1);
        diamonds += Named("Diamond").size();
        // The roots are copied first, so the loop does not walk a list that destroying objects may
        // change. The frame after it runs before the next build, whose count must not include
        // these diamonds.
        for (GameObject* root : std::vector<GameObject*>(engine.scene().roots())) platform::Destroy(root);
        Frames(1);
    }
    // The bounds are wide because the rows are drawn by chance: 24 diamonds would be 8 rows of 3,
    // and 180 would be 45 rows of 4, around an expected 24 rows.
    EXPECT_GE(diamonds, 8u * 3);
    EXPECT_LE(diamonds, 45u * 4) << "rows in far more than one group in ten";
}

// Calls DiamonSpawn directly on groups made by hand; the builder stays inactive, so no course is
// built and the diamonds found belong to the row under test.
TEST_F(LevelBuilder, ADiamondRowStartsBehindItsGroupAndRunsStraightOrLeansInward) {
    LevelManager* builder = Builder({1});
    platform::Random::InitState(31);
    int straight = 0, leaning = 0;
    for (int row = 0; row < 60; ++row) {
        // Groups alternate between x -8.6 and 8.6, so both mirror images of the rule are tried.
        const float side = row % 2 == 0 ? -1.0f : 1.0f;
        GameObject* group = GameObject::Create("Group");
        group->transform()->SetPosition({side * 8.6f, -10, 40});
        builder->DiamonSpawn(group->transform());
        const auto gems = Named("Diamond");  // ordered by z: the order they were laid
        // The lower bound also protects gems[1], which the step below is taken from.
        ASSERT_GE(gems.size(), 3u);
        ASSERT_LE(gems.size(), 4u);
        // Measured toward the middle of the course from the group.
        auto inward = [&](GameObject* gem) { return side * (gem->transform()->position().x - side * 8.6f) * -1; };
        // For a group at 8.6 a diamond at 4.1 is 4.5 inward; for one at -8.6 a diamond at -4.1
        // gives the same 4.5. One range therefore serves both sides.
        EXPECT_GE(inward(gems[0]), 4.0f) << "row " << row;
        EXPECT_LE(inward(gems[0]), 5.5f) << "row " << row;
        // The first two diamonds set the step, and the loop below holds the rest of the row to it:
        // a row may not begin straight and then lean.
        const float step = inward(gems[1]) - inward(gems[0]);
        EXPECT_TRUE(step == 0.0f || step == 0.5f) << "row " << row << " steps " << step << " toward the middle";
        (step == 0 ? straight : leaning) += 1;
        for (size_t i = 0; i < gems.size(); ++i) {
            const Vector3 p = gems[i]->transform()->position();
            // With the group at z 40 the row starts 2 behind it and goes 38, 39.5, 41 and, if
            // there is a fourth, 42.5.
            EXPECT_FLOAT_EQ(p.z, 40 - 2 + 1.5f * i) << "row " << row << " diamond " << i;
            EXPECT_FLOAT_EQ(p.y, -10) << "row " << row;
            if (i > 0) {
                EXPECT_FLOAT_EQ(inward(gems[i]) - inward(gems[i - 1]), step) << "row " << row;
            }
        }
        // The row and its group must be gone before the next turn, since Named gathers diamonds
        // from the whole scene.
        for (GameObject* gem : gems) platform::Destroy(gem);
        platform::Destroy(group);
        Frames(1);
    }
    // Both shapes have to turn up more than ten times in sixty rows, so a build that lost one of
    // them would fail.
    EXPECT_GT(straight, 10);
    EXPECT_GT(leaning, 10);
}

// Two children leave no row for enemies, so both bounds are 0 and the scene must hold none; five
// leave three rows, for 9 to 18 enemies.
TEST_F(LevelBuilder, FinishRowsStartAtTheThirdChild) {
    for (int children : {2, 5}) {
        GameController::Level = 1;
        LevelManager* builder = Builder({1}, 2, children);
        builder->enemyPlacerTemplate = nullptr;  // no groups: every enemy is a finish-line one
        builder->gameObject()->SetActive(true);
        Frames(1);
        const auto enemies = Named("Enemy");
        const int rows = std::max(0, children - 2);
        EXPECT_GE(static_cast<int>(enemies.size()), rows * 3);
        EXPECT_LE(static_cast<int>(enemies.size()), rows * 6);
        for (GameObject* enemy : enemies) {
            // Enemies wait on both sides of the middle, so the distance is checked without its
            // sign. Nobody stands nearer than 1.7 to the centre line.
            const float x = std::abs(enemy->transform()->position().x);
            EXPECT_GE(x, 1.7f);
            EXPECT_LE(x, 5.0f);
        }
        for (GameObject* root : std::vector<GameObject*>(engine.scene().roots())) platform::Destroy(root);
        Frames(1);
    }
}

struct RollCase {
    int roll;  // a draw from 0 to 99
    bool row;
};

class DiamondRoll : public ::testing::TestWithParam<RollCase> {};

// The roll is passed in, so the rule is tested without the random source. The cases sit on both
// sides of the edge, 9 and 10, and at the two ends of the range.
TEST_P(DiamondRoll, TheTenLowestDrawsGetARow) {
    EXPECT_EQ(LevelManager::RollGetsDiamonds(GetParam().roll), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Draws, DiamondRoll,
                         ::testing::Values(RollCase{0, true}, RollCase{9, true}, RollCase{10, false}, RollCase{99, false}),
                         [](const auto& info) { return "Roll" + std::to_string(info.param.roll); });

// Each group moves the cursor on by 6 to 9, each obstacle by 8 to 10: the gaps between what
// stands on a segment, in the order it was placed (along z).
TEST_F(LevelBuilder, GroupsAndObstaclesSpreadAlongTheSegmentByTheirSpans) {
    GameController::Level = 2;
    Builder({1, 1})->gameObject()->SetActive(true);
    Frames(1);
    std::vector<GameObject*> placed = Named("Group");
    // Groups and obstacles share one cursor, so they are merged and sorted again before the gaps
    // are measured.
    for (GameObject* obstacle : Named("Obstacle")) placed.push_back(obstacle);
    std::sort(placed.begin(), placed.end(), [](GameObject* a, GameObject* b) {
        return a->transform()->position().z < b->transform()->position().z;
    });
    // Four segments of 6 groups and 2 obstacles make 32, and the blocks of eight below depend on
    // that number.
    ASSERT_EQ(placed.size(), 4u * 8);
    for (size_t segment = 0; segment < 4; ++segment) {
        // Stops one short of the block's end: for the first segment i runs from 0 to 6. The gap
        // from the eighth object to the next segment's first is left out, as each segment starts
        // from its own origin.
        for (size_t i = 8 * segment; i + 1 < 8 * (segment + 1); ++i) {
            const float gap = placed[i + 1]->transform()->position().z - placed[i]->transform()->position().z;
            // The object behind the gap decides its span, not the one ahead: after a group at 29.6
            // the next thing stands between 35.6 and 38.6, whatever it is.
            const bool group = placed[i]->name().rfind("Group", 0) == 0;
            EXPECT_GE(gap, group ? 6.0f : 8.0f) << placed[i]->name() << " " << i;
            EXPECT_LE(gap, group ? 9.0f : 10.0f) << placed[i]->name() << " " << i;
        }
    }
}

TEST_F(LevelBuilder, GroupsStandAtTheirSegmentsHeight) {
    GameController::Level = 2;
    Builder({1})->gameObject()->SetActive(true);
    Frames(1);
    const auto groups = Named("Group");
    ASSERT_EQ(groups.size(), 4u * 6);
    for (size_t i = 0; i < groups.size(); ++i) {
        // The division is on whole numbers: groups 0 to 5 give 0, groups 6 to 11 give 1 and so
        // height -10. It works because the groups are sorted by z and the segments follow one
        // another.
        EXPECT_FLOAT_EQ(groups[i]->transform()->position().y, -10.0f * static_cast<float>(i / 6)) << "group " << i;
    }
}

TEST_F(LevelBuilder, ObstaclesAreChildrenOfTheBuilder) {
    GameController::Level = 1;
    LevelManager* builder = Builder({1, 1});
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto obstacles = Named("Obstacle");
    ASSERT_EQ(obstacles.size(), 4u);
    for (GameObject* obstacle : obstacles) EXPECT_EQ(obstacle->transform()->parent(), builder->transform());
}

// The finish line's rows moved 10 apart, so each waiting enemy's row is plain to see.
class FinishRows : public LevelBuilder {
protected:
    // With the usual spacing of 3 an enemy up to 3 behind one row could as well belong to the row
    // before it. Ten apart, the three used rows at 40, 50 and 60 from the finish line have
    // separate bands: 37 to 40, 47 to 50 and 57 to 60.
    LevelManager* RowsTenApart() {
        LevelManager* builder = Builder({1}, 2, 5);
        builder->enemyPlacerTemplate = nullptr;  // no groups: every enemy is a finish-line one
        for (int i = 0; i < 5; ++i) builder->finishLine->GetChild(i)->SetLocalPosition({0, 1, 20.0f + 10 * i});
        return builder;
    }
};

TEST_F(FinishRows, EachWaitingEnemyStandsUpToThreeBehindItsRow) {
    GameController::Level = 1;
    LevelManager* builder = RowsTenApart();
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto enemies = Named("Enemy");
    // Three rows of at least three enemies; this also keeps the loop below from passing on an
    // empty list.
    ASSERT_GE(enemies.size(), 3u * 3);
    for (GameObject* enemy : enemies) {
        bool behindARow = false;
        // Begins at the third child, since the first two rows get no enemies.
        for (int k = 2; k < 5; ++k) {
            const Vector3 row = builder->finishLine->GetChild(k)->position();
            const Vector3 p = enemy->transform()->position();
            behindARow = behindARow || (p.z <= row.z && p.z >= row.z - 3 && p.y == row.y);
        }
        EXPECT_TRUE(behindARow) << "enemy at z " << enemy->transform()->position().z;
    }
}

// The shared random source's draws, in their order: per row the count, then per enemy its
// distance, its side and its depth.
TEST_F(FinishRows, DrawCountThenDistanceSideAndDepth) {
    // Calls the enemy placement alone, with the builder still inactive, so the sequence of draws
    // starts exactly at the seed.
    GameController::Level = 1;
    LevelManager* builder = RowsTenApart();
    builder->obstacles.clear();
    builder->buildings.clear();
    builder->groundTemplate = nullptr;  // the finish rows alone draw
    platform::Random::InitState(77);
    builder->LevelEndEnemy();
    std::vector<Vector3> drawn;
    // Reads the roots in the scene's own order instead of using Named, because sorting by z would
    // lose the order in which the enemies were drawn.
    for (GameObject* root : engine.scene().roots()) {
        if (root->name() == "Enemy") drawn.push_back(root->transform()->position());
    }
    // The same seed starts the same sequence again, and the loop below repeats the draws as the
    // builder should make them.
    platform::Random::InitState(77);
    std::vector<Vector3> expected;
    for (int k = 2; k < 5; ++k) {
        const Vector3 row = builder->finishLine->GetChild(k)->position();
        // For whole numbers the upper bound is left out: Range(3, 7) gives 3 to 6, and Range(0, 2)
        // below gives 0 or 1. The float ranges are another overload, so the literals' types
        // matter.
        const int count = platform::Random::Range(3, 7);
        for (int e = 0; e < count; ++e) {
            const float r = platform::Random::Range(1.7f, 5.0f);
            const int side = platform::Random::Range(0, 2);
            const float dz = platform::Random::Range(0.0f, 3.0f);
            expected.push_back({side == 0 ? -r : r, row.y, row.z - dz});
        }
    }
    // Compared exactly and in order: one extra draw, or two swapped, would shift the values that
    // follow it.
    EXPECT_EQ(drawn, expected);
}

struct WeightCase {
    const char* name;
    std::vector<float> chances;
    // The index of the kind picked last, or -1 when nothing has been picked yet.
    int previous;
    double draw;  // the fraction of the total weight the draw lands on
    int expected;
};

class ObstacleDraw : public LevelBuilder, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(ObstacleDraw, WeightedAndNeverTheKindChosenLast) {
    const WeightCase& c = GetParam();
    LevelManager* builder = Builder(c.chances);
    // The weights must be summed before a kind can be drawn, and the inactive builder has not done
    // this by itself.
    builder->CalculateWeights();
    builder->prvObstacleIndex = c.previous;
    // Find a generator seed whose first draw lands where the case wants it.
    for (uint64_t seed = 1; seed < 200000; ++seed) {
        platform::SeededRandom probe(seed);
        const double r = probe.NextDouble();
        // The tolerance is far smaller than the distance to the nearest edge between kinds. For
        // 0.20 with chances 1, 1, 2 the draw stays within 0.196 to 0.204, well below the edge at
        // 0.25.
        if (std::abs(r - c.draw) < 0.004) {
            // A fresh generator with the same seed, since the probe has already used up the first
            // draw that the builder is to see.
            builder->rand = platform::SeededRandom(seed);
            EXPECT_EQ(builder->GetRandomObstacleIndex(), c.expected);
            return;
        }
    }
    FAIL() << "no seed draws " << c.draw;
}

// A draw of 0.80 of the total 4 is 3.2, which falls to kind 2; if that was also the last pick, the
// next index would be past the end, so it goes round to 0. With chances 1, 0, 1 the draw is about
// 0.5 of 2 and lands on kind 0; as that was the last pick, kind 1 follows although its chance is
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ObstacleDraw,
    ::testing::Values(
        // Chances 1, 1, 2: weights 1, 2, 4 out of 4.
        WeightCase{"FirstQuarterPicksKind0", {1, 1, 2}, -1, 0.20, 0},
        WeightCase{"SecondQuarterPicksKind1", {1, 1, 2}, -1, 0.40, 1},
        WeightCase{"SecondHalfPicksKind2", {1, 1, 2}, -1, 0.80, 2},
        WeightCase{"TheKindChosenLastPassesToTheNext", {1, 1, 2}, 0, 0.20, 1},
        WeightCase{"TheLastKindChosenLastFallsBackToKind0", {1, 1, 2}, 2, 0.80, 0},
        WeightCase{"OneKindIsAlwaysThatKind", {3}, 0, 0.50, 0},
        WeightCase{"AZeroChanceFollowingTheLastPickIsTaken", {1, 0, 1}, 0, 0.25, 1}),
    test::CaseNames{});

// Each kind stores the sum of the chances up to and including its own, so the last weight equals
// the total that the draw is scaled by.
TEST_F(LevelBuilder, WeightsAreRunningSumsOfTheChances) {
    LevelManager* builder = Builder({1, 1, 2});
    builder->CalculateWeights();
    EXPECT_DOUBLE_EQ(builder->accumulatedWeight, 4.0);
    EXPECT_DOUBLE_EQ(builder->obstacles[0]->weight, 1.0);
    EXPECT_DOUBLE_EQ(builder->obstacles[1]->weight, 2.0);
    EXPECT_DOUBLE_EQ(builder->obstacles[2]->weight, 4.0);
}

TEST_F(LevelBuilder, TwoBuildingKindsAlternateAndTheFirstRowStandsNear) {
    GameController::Level = 1;
    LevelManager* builder = Builder({1}, 2);
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto buildings = BuildingsInPlacementOrder();
    // Ten rows with one building on either side.
    ASSERT_EQ(buildings.size(), 20u);
    EXPECT_FLOAT_EQ(buildings[0]->transform()->position().z, 233.0f);
    EXPECT_FLOAT_EQ(buildings[1]->transform()->position().z, 233.0f);
    for (int i = 0; i < 2; ++i) {
        const float x = std::abs(buildings[i]->transform()->position().x);
        EXPECT_GE(x, 53.43f);
        EXPECT_LE(x, 63.0f);
    }
    // Placement order matters here. With kinds A and B placed A, B, A, swapping the first two,
    // which share a z, would give B, A, A and a false failure.
    for (size_t i = 1; i < buildings.size(); ++i) {
        EXPECT_NE(buildings[i]->name(), buildings[i - 1]->name()) << "at " << i;
        EXPECT_FLOAT_EQ(buildings[i]->transform()->position().y, 4.0f) << "keeps the template's height";
    }
}

TEST_F(LevelBuilder, EveryBuildingDrawsItsOwnPlaceAndTheRowsAdvanceInTwoSteps) {
    GameController::Level = 1;
    // The seed keeps the drawn places, and the spread checked at the end, the same on each run.
    platform::Random::InitState(77);
    LevelManager* builder = Builder({1}, 3);
    builder->gameObject()->SetActive(true);
    Frames(1);
    const auto buildings = BuildingsInPlacementOrder();
    ASSERT_EQ(buildings.size(), 20u);
    float farthest = 0;
    for (size_t row = 0; row < 10; ++row) {
        // Even indices hold the right building of a row and odd ones the left, which is how
        // BuildingsInPlacementOrder sorts them.
        const Vector3 right = buildings[2 * row]->transform()->position();
        const Vector3 left = buildings[2 * row + 1]->transform()->position();
        EXPECT_GT(right.x, 0) << "row " << row << " places its right building first";
        EXPECT_LT(left.x, 0) << "row " << row;
        EXPECT_NE(right.x, -left.x) << "row " << row << ": the two sides are not mirror images";
        // The left x is negated, so both values are distances from the middle and share one range.
        for (const float x : {right.x, -left.x}) {
            EXPECT_GE(x, 53.43f) << "row " << row;
            EXPECT_LE(x, row == 0 ? 63.0f : 119.0f) << "row " << row;
            if (row > 0) farthest = std::max(farthest, x);
        }
        // The first row has a fixed z and no row before it. Leaving here also keeps the index 2 *
        // row - 1 below from wrapping round at row 0.
        if (row == 0) {
            EXPECT_FLOAT_EQ(right.z, 233.0f);
            EXPECT_FLOAT_EQ(left.z, 233.0f);
            continue;
        }
        // Between rows: the row's advance (98 to 176) and the building's own (10 to 52).
        const float rowGap = right.z - buildings[2 * row - 1]->transform()->position().z;
        // Measured from the left building of the row before, which was placed last: at least 98 +
        // 10 = 108 and at most 176 + 52 = 228.
        EXPECT_GE(rowGap, 108.0f) << "row " << row;
        EXPECT_LE(rowGap, 228.0f) << "row " << row;
        // Within a row nothing but the left building's own advance lies between the two.
        const float pairGap = left.z - right.z;
        EXPECT_GE(pairGap, 10.0f) << "row " << row;
        EXPECT_LE(pairGap, 52.0f) << "row " << row;
    }
    // Eighteen draws from 53.43 to 119 that all stay within the first row's 63 would be a fault.
    EXPECT_GT(farthest, 63.0f) << "later rows reach out beyond the first row's range";
}

// Two seeds stand for two loads of the same level: what is drawn may move, while the segments have
// fixed places.
TEST_F(LevelBuilder, TwoLoadsOfALevelDifferButKeepTheirSegments) {
    std::vector<float> firstObstacleZ;
    for (int load = 0; load < 2; ++load) {
        GameController::Level = 3;
        platform::Random::InitState(1000 + load);
        LevelManager* builder = Builder({1, 2, 3});
        builder->gameObject()->SetActive(true);
        Frames(1);
        firstObstacleZ.push_back(Named("Obstacle").front()->transform()->position().z);
        // Level 3 has four segments, so the last one is at 36.3 + 341.1 = 377.4 on both loads.
        EXPECT_FLOAT_EQ(Named("Ground").back()->transform()->position().z, 36.3f + 3 * 113.7f);
        for (GameObject* root : std::vector<GameObject*>(engine.scene().roots())) platform::Destroy(root);
        Frames(1);
    }
    EXPECT_NE(firstObstacleZ[0], firstObstacleZ[1]);
}

}  // namespace

namespace {

struct ColourCase {
    const char* name;
    int level;
    int expected;  // index into the four colours
};

class LevelColours : public LevelBuilder, public ::testing::WithParamInterface<ColourCase> {};

// The colours and the material are set while the builder is inactive, because the build at its
// start reads them.
TEST_P(LevelColours, CycleThroughTheListIntoFogAndTheSharedMaterial) {
    GameController::Level = GetParam().level;
    LevelManager* builder = Builder({1});
    const platform::Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    builder->levelColors.assign(std::begin(colours), std::end(colours));
    builder->simpleFogMat = std::make_shared<platform::Material>();
    builder->gameObject()->SetActive(true);
    Frames(1);
    // The fog and the shared material must take the same colour, so both are compared with the
    // same entry.
    EXPECT_EQ(platform::RenderSettings::fogColor(), colours[GetParam().expected]);
    EXPECT_EQ(builder->simpleFogMat->color(), colours[GetParam().expected]);
}

// The index is the level less one, taken modulo the four colours: level 4 gives 3, level 5 goes
// round to 0, and level 10 gives 9 modulo 4, which is 1.
INSTANTIATE_TEST_SUITE_P(Levels, LevelColours,
                         ::testing::Values(ColourCase{"Level1", 1, 0}, ColourCase{"Level4", 4, 3}, ColourCase{"Level5", 5, 0},
                                           ColourCase{"Level10", 10, 1}),
                         test::CaseNames{});

}  // namespace

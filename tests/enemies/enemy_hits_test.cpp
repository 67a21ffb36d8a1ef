// Enemies knocked off by obstacles, killed by bricks, thrown off by the explosion, and put
// away once dead and out of sight.
#include <gtest/gtest.h>

#include <string>

#include "enemies/EnemySkinnedMesh.h"
#include "enemies/enemy_fixture.h"
#include "pickups/Brick.h"
#include "support/case_names.h"

namespace {

using platform::Vector3;
using test::EnemyStage;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The handler is called directly, with no physics step. An enemy that is still following gets the
// haptic tap and lives; EnemyObstacleDuringTheGlideNeverAttaches shows the same contact killing
// one that has claimed its point.
TEST_F(EnemyStage, EnemyChasingSurvivesAnObstacleWithATap) {
    Enemy* enemy = MakeEnemy({0, 0, 20});
    Frames(1);
    ASSERT_TRUE(enemy->following());
    const size_t taps = haptics.played().size();
    enemy->OnTriggerEnter(*Thing("Obstacle", {1, 0, 20}));
    EXPECT_FALSE(enemy->isDead);
    EXPECT_EQ(haptics.played().size(), taps + 1);
}

TEST_F(EnemyStage, EnemyHangingIsKnockedOffAwayFromTheObstacle) {
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(1);
    Glide();
    ASSERT_FLOAT_EQ(Health(), test::HealthFor(1));
    HangPoint* point = enemy->currentHangPoint();
    const Vector3 p = enemy->transform()->position();
    platform::BoxCollider* obstacle = Thing("Obstacle", p + Vector3(2, 0, 0), 2);  // near face 1 unit off
    const size_t taps = haptics.played().size();
    enemy->OnTriggerEnter(*obstacle);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
    ExpectNear(enemy->transform()->position(), p);
    // The throw is ten times the vector from the obstacle's nearest point to the body. The box has
    // an edge of 2 and its centre 2 away, so this is (-1, 0, 0) * 10.
    ExpectNear(enemy->GetComponent<platform::Rigidbody>()->velocity(), {-10, 0, 0});
    // Death turns the kinematic trigger into a moving solid body and has to undo what the ride set
    // up: the point is free again, the list and the explosion event lose the enemy, and the bar
    // refills.
    EXPECT_FALSE(enemy->GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_FALSE(enemy->GetComponent<platform::Collider>()->isTrigger());
    EXPECT_EQ(Colour(enemy), test::kDeadColor);
    EXPECT_FALSE(point->isUse);
    EXPECT_EQ(Hanging(), 0u);
    EXPECT_FLOAT_EQ(Health(), 1);
    EXPECT_EQ(haptics.played().size(), taps + 1);
    EXPECT_EQ(controller->GE->OnEnemyExplosion.size(), 0u);
}

TEST_F(EnemyStage, EnemyLimbOnAnObstacleFlingsTheBodyAwayFromWhereTheBodyIs) {
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(1);
    Glide();
    const Vector3 p = enemy->transform()->position();
    platform::GameObject* limb = platform::GameObject::Create("Leg");
    limb->transform()->SetParent(enemy->transform(), false);
    limb->transform()->SetPosition(p + Vector3(0, 0, -3));
    auto* part = limb->AddComponent<EnemyCollider>();
    part->root = enemy;
    // Beside the leg: its nearest point to the body is (1, 0, -2) off the body, to the leg (1, 0, 0).
    platform::BoxCollider* obstacle = Thing("Obstacle", p + Vector3(2, 0, -3), 2);
    part->OnTriggerEnter(*obstacle);
    ASSERT_TRUE(enemy->isDead);
    // The nearest point is taken from the body although the leg made the contact: -(1, 0, -2) * 10
    // = (-10, 0, 20). Measured from the leg it would be (-10, 0, 0).
    ExpectNear(enemy->GetComponent<platform::Rigidbody>()->velocity(), {-10, 0, 20});
}

// The tag alone decides that the enemy dies, so the handler has to cope with finding no Brick
// component on the box.
TEST_F(EnemyStage, EnemyTouchingABrickTaggedBoxWithoutItsComponentStillDies) {
    Enemy* enemy = MakeEnemy({0, 0, 40});
    Frames(1);
    enemy->OnTriggerEnter(*Thing("Brick", enemy->transform()->position() + Vector3(0, 3, 0)));
    EXPECT_TRUE(enemy->isDead);
}

TEST_F(EnemyStage, EnemyKnockedOffOneOfThreeLightensByOneShare) {
    std::vector<Enemy*> riders{MakeEnemy({0, 0, 3}), MakeEnemy({3, 0, 0}), MakeEnemy({-3, 0, 0})};
    Frames(1);
    Glide();
    ASSERT_FLOAT_EQ(Health(), test::HealthFor(3));
    riders[1]->HitObstacle({0, 5, 0});
    Frames(5);
    EXPECT_EQ(Hanging(), 2u);
    EXPECT_FLOAT_EQ(Health(), test::HealthFor(2));
    EXPECT_NEAR(Blend(), 0.1f, 1e-6f);
}

// Where the enemy is when a brick touches it.
enum class Phase { Idle, Following, Gliding, Hanging };

struct BrickCase {
    const char* name;
    Phase phase;
    bool fallen;  // the brick was knocked already
    bool byLimb;  // touched through a body part's trigger
};

class EnemyBrick : public EnemyStage, public ::testing::WithParamInterface<BrickCase> {};

TEST_P(EnemyBrick, KnocksTheBrickAndDies) {
    const BrickCase& c = GetParam();
    // The start distance picks the phase: 40 is out of range, 20 is followed but not claimed, and
    // 3 claims in the first frame. That leaves the enemy gliding unless the extra Glide() below
    // attaches it.
    const float start = c.phase == Phase::Idle ? 40.0f : c.phase == Phase::Following ? 20.0f : 3.0f;
    Enemy* enemy = MakeEnemy({0, 0, start});
    Frames(1);
    if (c.phase == Phase::Hanging) Glide();
    ASSERT_EQ(enemy->hanging(), c.phase == Phase::Gliding || c.phase == Phase::Hanging);
    const platform::Transform* parentBefore = enemy->transform()->parent();

    const Vector3 p = enemy->transform()->position();
    platform::BoxCollider* box = Thing("Brick", p + Vector3(0, 3, 0));
    box->gameObject()->AddComponent<platform::Rigidbody>();
    Brick* brick = box->gameObject()->AddComponent<Brick>();
    // A brick that has fallen before still kills and is thrown anew: the velocity check below
    // expects the direction of the touch, not this {1, 0, 0}.
    if (c.fallen) brick->Fall({1, 0, 0});

    Vector3 from = p;
    if (c.byLimb) {
        platform::GameObject* limb = platform::GameObject::Create("Arm");
        limb->transform()->SetParent(enemy->transform(), false);
        limb->transform()->SetPosition(p + Vector3(0, 3, -1));
        auto* part = limb->AddComponent<EnemyCollider>();
        part->root = enemy;
        from = limb->transform()->position();
        part->OnTriggerEnter(*box);
    } else {
        enemy->OnTriggerEnter(*box);
    }
    EXPECT_TRUE(enemy->isDead);
    EXPECT_TRUE(brick->isFalled);
    const Vector3 v = box->GetComponent<platform::Rigidbody>()->velocity();
    // The brick flies at 10 units/s away from the part that touched it: (0, 10, 0) from the body,
    // but (0, 0, 10) from the arm, which is level with the brick and one unit behind it.
    ExpectNear(v, glm::normalize(box->transform()->position() - from) * 10.0f);
    // The enemy's own throw is measured from its body in both cases. The box's lower face is 3 -
    // 0.5 = 2.5 above, and (0, -2.5, 0) * 10 gives -25.
    ExpectNear(enemy->GetComponent<platform::Rigidbody>()->velocity(), {0, -25, 0});  // from the brick's lower face
    EXPECT_EQ(Hanging(), 0u);
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
    if (c.phase == Phase::Gliding) {
        EXPECT_EQ(parentBefore, nullptr);
        // Runs past the 0.3 s of the glide, so an attachment still pending after death would show
        // as a parent, an event entry or a shorter bar.
        Glide();
        EXPECT_EQ(enemy->transform()->parent(), nullptr);  // never attached
        EXPECT_EQ(controller->GE->OnEnemyExplosion.size(), 0u);
        EXPECT_FLOAT_EQ(Health(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyBrick,
    ::testing::Values(BrickCase{"idle", Phase::Idle, false, false}, BrickCase{"following", Phase::Following, false, false},
                      BrickCase{"gliding", Phase::Gliding, false, false}, BrickCase{"hanging", Phase::Hanging, true, false},
                      BrickCase{"limbIdle", Phase::Idle, true, true}, BrickCase{"limbHanging", Phase::Hanging, false, true}),
    test::CaseNames{});

TEST_F(EnemyStage, EnemyObstacleDuringTheGlideNeverAttaches) {
    Enemy* enemy = MakeEnemy({0, 0, 4});
    Frames(5);
    enemy->OnTriggerEnter(*Thing("Obstacle", enemy->transform()->position() + Vector3(0, 0, 2)));
    ASSERT_TRUE(enemy->isDead);
    EXPECT_EQ(Hanging(), 0u);
    Glide();
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
    EXPECT_EQ(controller->GE->OnEnemyExplosion.size(), 0u);
}

TEST_F(EnemyStage, EnemyDeadIgnoresFurtherContacts) {
    Enemy* enemy = MakeEnemy({0, 0, 3});
    Frames(1);
    Glide();
    // HitObstacle sets the given velocity unscaled, so {0, 0, 1} serves as a marker: a later
    // contact that got through would replace it, and the last check would see that.
    enemy->HitObstacle({0, 0, 1});
    ASSERT_TRUE(enemy->isDead);
    const size_t taps = haptics.played().size();
    platform::BoxCollider* box = Thing("Brick", enemy->transform()->position() + Vector3(0, 2, 0));
    box->gameObject()->AddComponent<platform::Rigidbody>();
    Brick* brick = box->gameObject()->AddComponent<Brick>();
    enemy->OnTriggerEnter(*box);
    enemy->OnTriggerEnter(*Thing("Obstacle", enemy->transform()->position() + Vector3(2, 0, 0)));
    // Nor does any of its limbs.
    platform::GameObject* limb = platform::GameObject::Create("Arm");
    limb->transform()->SetParent(enemy->transform(), false);
    auto* part = limb->AddComponent<EnemyCollider>();
    part->root = enemy;
    part->OnTriggerEnter(*box);
    part->OnTriggerEnter(*Thing("Obstacle", enemy->transform()->position() + Vector3(0, 0, 2)));
    EXPECT_FALSE(brick->isFalled);
    EXPECT_EQ(haptics.played().size(), taps);
    ExpectNear(enemy->GetComponent<platform::Rigidbody>()->velocity(), {0, 0, 1});
}

TEST_F(EnemyStage, EnemyExplosionThrowsOffEveryRiderButNotTheGliders) {
    std::vector<Enemy*> riders{MakeEnemy({0, 0, 3}), MakeEnemy({3, 0, 0}), MakeEnemy({-3, 0, 0})};
    Frames(1);
    Glide();
    Enemy* glider = MakeEnemy({0, 0, -3});
    // The glider claims in the first of these frames, so it is listed with the riders but is not
    // yet in the explosion event, which an enemy joins on attaching.
    Frames(2);
    ASSERT_EQ(Hanging(), 4u);
    std::vector<Vector3> expected;
    const Vector3 centre = player->transform()->position();
    // Worked out before the explosion, from where the riders hang. The offset is not normalised: a
    // rider twice as far from the runner's position is thrown twice as fast.
    for (Enemy* e : riders) expected.push_back((e->transform()->position() - centre) * 10.0f);
    player->ExplosionEnemies();
    for (size_t k = 0; k < riders.size(); ++k) {
        EXPECT_TRUE(riders[k]->isDead);
        ExpectNear(riders[k]->GetComponent<platform::Rigidbody>()->velocity(), expected[k]);
    }
    EXPECT_FALSE(glider->isDead);
    ASSERT_EQ(Hanging(), 1u);
    EXPECT_EQ(LM()->hangEnemies[0].get(), glider);
    // The bar is full although the glider is still listed. By the blend check it has flown about 6
    // of its 18 frames, so it adds nothing there either.
    EXPECT_FLOAT_EQ(Health(), 1);
    Frames(5);
    EXPECT_NEAR(Blend(), 0, 1e-6f);
}

struct VisibilityCase {
    const char* name;
    bool dead;
    bool deactivated;
};

class EnemyOutOfSight : public EnemyStage, public ::testing::WithParamInterface<VisibilityCase> {};

// The visibility callback is called by hand. It deactivates a dead enemy's whole root, not just
// the model carrying the mesh; a live one must stay active, since it can still come into range and
// chase.
TEST_P(EnemyOutOfSight, OnlyTheDeadArePutAway) {
    Enemy* enemy = MakeEnemy({0, 0, 40});
    auto* mesh = enemy->transform()->GetChild(0)->gameObject()->AddComponent<EnemySkinnedMesh>();
    mesh->root = enemy;
    Frames(1);
    if (GetParam().dead) enemy->Dead({0, 0, 0});
    mesh->OnBecameInvisible();
    EXPECT_EQ(enemy->gameObject()->activeSelf(), !GetParam().deactivated);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyOutOfSight,
                         ::testing::Values(VisibilityCase{"alive", false, false}, VisibilityCase{"dead", true, true}),
                         test::CaseNames{});

}  // namespace

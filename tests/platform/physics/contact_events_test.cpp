// Trigger and collision events: who hears them, when, how often and in what order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/clone.h"
#include "physics_test_support.h"
#include "support/case_names.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using test::ContactRecorder;
using test::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected lines read as listener, event, other object: `enter` and `stay` come from trigger
// pairs, `hit` from the start of a collision between solids. A step that begins a trigger contact
// gives both its `enter` and its first `stay`, and the enters of a step come before its stays.
class PhysicsEvents : public test::PhysicsTest {};

// Sizes are full extents, so the zone spans -1 to 1 on x. The mover's sphere of radius 0.5 reaches
// only -2.5 from x = -3, overlaps at 0, and starts at 2.5 when moved to 3.
TEST_F(PhysicsEvents, TriggerEnterOncePerEntryAndStayEveryStepWhileInside) {
    GameObject* zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, /*trigger=*/true);
    zone->AddComponent<ContactRecorder>();
    GameObject* mover = Object("mover", {-3, 0, 0});
    Sphere(mover, 0.5f);
    Body(mover, /*kinematic=*/true);
    mover->AddComponent<ContactRecorder>();

    Steps(1);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    mover->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("zone.enter mover", "mover.enter zone", "zone.stay mover",
                                              "mover.stay zone"));
    Journal::Clear();
    Steps(2);
    EXPECT_THAT(Journal::Of("zone."), ElementsAre("zone.stay mover", "zone.stay mover"));
    mover->transform()->SetPosition({3, 0, 0});
    // Cleared after the move but before the step, so the list checked below also covers the step
    // in which the mover leaves: leaving adds no line.
    Journal::Clear();
    Steps(2);
    EXPECT_THAT(Journal::Lines(), IsEmpty()) << "nothing while outside";
    mover->transform()->SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_THAT(Journal::Of("zone."), ElementsAre("zone.enter mover", "zone.stay mover")) << "a new entry";
}

// The wall fills z 4.5 to 5.5. The runner's front is at 4.4 after 13 steps and 4.7 after 14, and
// the overlap then lasts for several steps, yet each side may hear just one `hit`.
TEST_F(PhysicsEvents, KinematicCapsuleMovedIntoStaticBoxBeginsOneCollision) {
    GameObject* wall = Object("wall", {0, 1, 5});
    wall->SetTag("Obstacle");
    Box(wall, {4, 2, 1});
    wall->AddComponent<ContactRecorder>();
    GameObject* runner = Object("runner", {0, 1, 0});
    Capsule(runner, 0.5f, 2);
    Body(runner, /*kinematic=*/true);
    auto* recorder = runner->AddComponent<ContactRecorder>();

    for (int i = 0; i < 20; ++i) {  // walks into the wall and on through it
        runner->transform()->Translate({0, 0, 0.3f});
        Steps(1);
    }
    EXPECT_THAT(Journal::Lines(), ElementsAre("wall.hit runner", "runner.hit wall"));
    const platform::Collision& hit = recorder->last;
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_EQ(hit.transform, wall->transform());
    // The wall was given a collider but no body, so the collision the runner receives names none.
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Fatal on failure, because the lines below read contact 0.
    ASSERT_GT(hit.contactCount(), 0);
    // One step moves the runner 0.3, so it can be almost that deep in the wall when contact is
    // first found; the tolerance of 0.35 allows for this.
    EXPECT_NEAR(hit.GetContact(0).point.z, 4.5f, 0.35f) << "the contact sits on the wall's near face";
    EXPECT_LT(hit.GetContact(0).normal.z, -0.5f) << "the normal points from the wall towards the runner";
    EXPECT_NEAR(hit.relativeVelocity.z, -15.0f, 0.1f) << "the wall's velocity minus the runner's 0.3 per 0.02 s";
}

// Which kinds of collider pairs report anything, placed overlapping from the start.
struct PairCase {
    const char* name;
    int bodyA;  // 0 static, 1 kinematic, 2 dynamic
    bool triggerA;
    int bodyB;
    bool triggerB;
    const char* expected;  // the first line a.* hears, or "" for none
};

class PhysicsPairKinds : public test::PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PhysicsPairKinds, ReportOnlyWhenOneSideHasABody) {
    const PairCase& c = GetParam();
    // Without gravity the dynamic cases are not pulled away from their starting overlap before the
    // pair is reported.
    platform::Physics::SetGravity({0, 0, 0});
    const auto make = [&](const char* name, float x, int body, bool trigger) {
        GameObject* object = Object(name, {x, 0, 0});
        Box(object, {1, 1, 1}, trigger);
        // Kind 0 gets no body at all, which is what makes it static; 1 and 2 differ only in the
        // kinematic flag.
        if (body > 0) Body(object, body == 1);
        object->AddComponent<ContactRecorder>();
    };
    make("a", 0, c.bodyA, c.triggerA);
    // Boxes 1 wide, centred 0.5 apart, overlap by half their width from the first step.
    make("b", 0.5f, c.bodyB, c.triggerB);
    Steps(2);
    const auto heard = Journal::Of("a.");
    if (std::string(c.expected).empty()) {
        EXPECT_THAT(heard, IsEmpty());
    } else {
        // Stops the test before `front()` is called on an empty list. Only the first line is
        // compared, so the `stay` lines that follow an `enter` don't matter.
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), c.expected);
    }
}

// The cases fix two rules: two colliders without bodies report nothing, and otherwise one trigger
// in the pair is enough to make it `enter` instead of `hit`.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsPairKinds,
    ::testing::Values(PairCase{"StaticSolidStaticTrigger", 0, false, 0, true, ""},
                      PairCase{"StaticTriggers", 0, true, 0, true, ""},
                      PairCase{"KinematicSolidStaticSolid", 1, false, 0, false, "a.hit b"},
                      PairCase{"KinematicSolids", 1, false, 1, false, "a.hit b"},
                      PairCase{"KinematicTriggerStaticSolid", 1, true, 0, false, "a.enter b"},
                      PairCase{"KinematicTriggers", 1, true, 1, true, "a.enter b"},
                      PairCase{"StaticTriggerDynamicSolid", 0, true, 2, false, "a.enter b"},
                      PairCase{"DynamicSolidStaticSolid", 2, false, 0, false, "a.hit b"}),
    test::CaseNames{});

// Moving the enemy to x = 3 carries the arm to 4, inside the obstacle's 3.5 to 4.5, and the leg to
// 2, well short of it. The enemy has no collider of its own and hears the arm's contact through
// its body.
TEST_F(PhysicsEvents, ChildColliderReportsToItsObjectAndToTheBodyAbove) {
    GameObject* enemy = Object("enemy", {0, 0, 0});
    Body(enemy, /*kinematic=*/true);
    enemy->AddComponent<ContactRecorder>();
    GameObject* arm = Object("arm", {1, 0, 0}, enemy->transform());
    Box(arm, {0.5f, 0.5f, 0.5f}, /*trigger=*/true);
    arm->AddComponent<ContactRecorder>();
    GameObject* leg = Object("leg", {-1, 0, 0}, enemy->transform());
    Box(leg, {0.5f, 0.5f, 0.5f}, /*trigger=*/true);
    leg->AddComponent<ContactRecorder>();
    GameObject* obstacle = Object("obstacle", {4, 0, 0});
    Box(obstacle, {1, 1, 1});
    obstacle->AddComponent<ContactRecorder>();
    Steps(1);
    EXPECT_THAT(Journal::Lines(), IsEmpty());

    // Carried by its parent, as an enemy hanging on the running player is.
    enemy->transform()->SetPosition({3, 0, 0});
    Steps(1);
    EXPECT_THAT(Journal::Of("arm.enter"), ElementsAre("arm.enter obstacle"));
    EXPECT_THAT(Journal::Of("enemy.enter"), ElementsAre("enemy.enter obstacle"));
    // The other side is told of the object that holds the collider, the arm, and not of the enemy
    // that holds the body.
    EXPECT_THAT(Journal::Of("obstacle.enter"), ElementsAre("obstacle.enter arm"));
    EXPECT_THAT(Journal::Of("leg."), IsEmpty()) << "the leg, on the same body, stays clear";
}

TEST_F(PhysicsEvents, FlagsChangedBeforeAStepTakeEffectInThatStep) {
    // A ragdoll bone at rest inside an obstacle, set free: the trigger contact becomes a collision.
    GameObject* obstacle = Object("obstacle", {0, 0, 0});
    Box(obstacle, {2, 2, 2});
    // The bone's lower face is at 1.2 - 0.25 = 0.95, just under the obstacle's top at 1, so the
    // two overlap by 0.05 without any movement.
    GameObject* bone = Object("bone", {0, 1.2f, 0});
    platform::BoxCollider* collider = Box(bone, {0.5f, 0.5f, 0.5f}, /*trigger=*/true);
    platform::Rigidbody* body = Body(bone, /*kinematic=*/true);
    bone->AddComponent<ContactRecorder>();
    Steps(2);
    EXPECT_THAT(Journal::Lines(), ElementsAre("bone.enter obstacle", "bone.stay obstacle", "bone.stay obstacle"));

    Journal::Clear();
    collider->SetTrigger(false);
    body->SetKinematic(false);
    // At 5 per second, one step of 0.02 s lifts the bone by about 0.1, which the height check
    // below can see only if the body is already dynamic in that step.
    body->SetVelocity({0, 5, 0});
    Steps(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("bone.hit obstacle"));
    EXPECT_GT(bone->transform()->position().y, 1.2f) << "dynamic at once and given the velocity set with the flags";

    // And back at rest: a trigger that follows its transform again.
    Journal::Clear();
    // The pair has to start afresh as a trigger contact, hence a new `enter`. The exact height of
    // 0.5 shows that neither gravity nor the overlap moves the bone now.
    collider->SetTrigger(true);
    body->SetKinematic(true);
    bone->transform()->SetPosition({0, 0.5f, 0});
    Steps(2);
    EXPECT_THAT(Journal::Lines(), ElementsAre("bone.enter obstacle", "bone.stay obstacle", "bone.stay obstacle"));
    EXPECT_FLOAT_EQ(bone->transform()->position().y, 0.5f);
}

// All three diamonds overlap the player from the start, so their enters fall due in the same step
// and the callbacks change objects while that step's events are still being delivered.
TEST_F(PhysicsEvents, CallbackMayDeactivateOrDestroyObjectsWithoutBreakingDispatch) {
    GameObject* player = Object("player", {0, 0, 0});
    Sphere(player, 1);
    Body(player, /*kinematic=*/true);
    player->AddComponent<ContactRecorder>();
    // Three diamonds in creation order; the first hides itself, the second destroys the third.
    GameObject* first = Object("first", {0.5f, 0, 0});
    GameObject* second = Object("second", {-0.5f, 0, 0});
    GameObject* third = Object("third", {0, 0.5f, 0});
    for (GameObject* diamond : {first, second, third}) {
        Sphere(diamond, 0.3f, /*trigger=*/true);
        diamond->AddComponent<ContactRecorder>();
    }
    first->GetComponent<ContactRecorder>()->onEnter = [first](platform::Collider&) { first->SetActive(false); };
    second->GetComponent<ContactRecorder>()->onEnter = [third](platform::Collider&) { platform::Destroy(third); };

    // Each pair is heard first by the collider made earlier (the player's), then by the other.
    Steps(1);
    // The first diamond's `enter` reaches both sides, but it gets no `stay` once hidden. The third
    // is destroyed before its turn, so not even the player hears of it.
    EXPECT_THAT(Journal::Lines(), ElementsAre("player.enter first", "first.enter player", "player.enter second",
                                              "second.enter player", "player.stay second", "second.stay player"));
    Journal::Clear();
    Steps(2);
    EXPECT_THAT(Journal::Lines(), ElementsAre("player.stay second", "second.stay player", "player.stay second",
                                              "second.stay player"));
}

TEST_F(PhysicsEvents, ColliderMadeInACallbackJoinsAtTheNextStep) {
    GameObject* zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, /*trigger=*/true);
    auto* recorder = zone->AddComponent<ContactRecorder>();
    GameObject* mover = Object("mover", {0, 0, 0});
    Sphere(mover, 0.5f);
    Body(mover, /*kinematic=*/true);
    recorder->onEnter = [](platform::Collider&) {
        GameObject* spawned = Object("spawned", {0.5f, 0, 0});
        Sphere(spawned, 0.2f);
        // The body is needed for the zone to notice the newcomer, since two static colliders
        // report nothing.
        Body(spawned, /*kinematic=*/true);
    };
    Steps(1);
    EXPECT_THAT(Journal::Of("zone.enter"), ElementsAre("zone.enter mover"));
    Journal::Clear();
    // The spawned object's own entry would otherwise run the callback again and make another one.
    recorder->onEnter = nullptr;
    Steps(1);
    EXPECT_THAT(Journal::Of("zone."), ElementsAre("zone.enter spawned", "zone.stay mover", "zone.stay spawned"));
}

// The mover never moves: switching the zone's collider off ends the contact without a line, and
// switching it on counts as a new entry.
TEST_F(PhysicsEvents, DisabledColliderTakesNoPartAndEntersAgainWhenEnabled) {
    GameObject* zone = Object("zone", {0, 0, 0});
    platform::BoxCollider* trigger = Box(zone, {2, 2, 2}, /*trigger=*/true);
    zone->AddComponent<ContactRecorder>();
    GameObject* mover = Object("mover", {0, 0, 0});
    Sphere(mover, 0.5f);
    Body(mover, /*kinematic=*/true);
    Steps(1);
    trigger->SetEnabled(false);
    Journal::Clear();
    Steps(2);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    trigger->SetEnabled(true);
    Steps(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("zone.enter mover", "zone.stay mover"));
}

// The part lies wholly inside the capsule throughout, so the layer setting alone decides whether
// they meet. Lifting it gives an `enter` at the next step, with no movement needed.
TEST_F(PhysicsEvents, IgnoredLayersNeverMeet) {
    platform::Physics::IgnoreLayerCollision(8, 9);
    GameObject* capsule = Object("capsule", {0, 0, 0});
    capsule->SetLayer(8);
    Capsule(capsule, 0.5f, 2);
    Body(capsule, /*kinematic=*/true);
    capsule->AddComponent<ContactRecorder>();
    GameObject* part = Object("part", {0, 0.5f, 0});
    part->SetLayer(9);
    Sphere(part, 0.3f, /*trigger=*/true);
    Body(part, /*kinematic=*/true);
    Steps(2);
    EXPECT_THAT(Journal::Lines(), IsEmpty());

    platform::Physics::IgnoreLayerCollision(8, 9, false);
    Steps(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("capsule.enter part", "capsule.stay part"));
}

}  // namespace

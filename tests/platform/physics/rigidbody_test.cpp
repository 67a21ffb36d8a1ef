// Rigid bodies: forces, velocities, kinematic and dynamic motion, and compound bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "support/case_names.h"

namespace {

using platform::ForceMode;
using platform::GameObject;
using platform::Rigidbody;
using platform::Vector3;
using test::ContactRecorder;
using test::Journal;
using ::testing::ElementsAre;

class PhysicsBodies : public test::PhysicsTest {};

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed;  // after one step, for a push of 10 on a body of mass 2
};

class PhysicsForceModes : public test::PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Gravity is off and nothing else is in the scene, so the push is the one thing that can change
// the velocity.
TEST_P(PhysicsForceModes, OnePushChangesTheVelocityAsItsModeSays) {
    platform::Physics::SetGravity({0, 0, 0});
    GameObject* ball = Object("ball", {0, 0, 0});
    Sphere(ball, 0.5f);
    Rigidbody* body = Body(ball, /*kinematic=*/false, 2);
    Steps(1);
    body->AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(body->velocity().x, GetParam().expectedSpeed, 1e-4f);
    // A push that stayed in force would be added again here and double the speed.
    Steps(1);
    EXPECT_NEAR(body->velocity().x, GetParam().expectedSpeed, 1e-4f) << "applied once, not every step";
}

// Force and Impulse are divided by the mass of 2, Acceleration and VelocityChange are not. Force
// and Acceleration also act over the length of one step, while the other two change the velocity
// in full: Impulse gives 10 / 2 = 5 and VelocityChange gives 10.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.f / 2 * test::kStep},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10 * test::kStep},
                                           ForceCase{"Impulse", ForceMode::Impulse, 5},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10}),
                         test::CaseNames{});

TEST_F(PhysicsBodies, DynamicBodyFallsOntoTheGroundRestsAndReportsOneCollision) {
    GameObject* ground = Object("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    GameObject* brick = Object("brick", {0, 2, 0});
    Box(brick, {0.5f, 0.5f, 0.5f});
    Rigidbody* body = Body(brick, /*kinematic=*/false);
    brick->AddComponent<ContactRecorder>();
    Steps(5);
    EXPECT_LT(brick->transform()->position().y, 2) << "writes its pose to its transform";
    EXPECT_LT(body->velocity().y, -0.5f);
    Steps(100);
    // The ground's top is at y 0 and the brick is 0.5 high, so it rests with its centre at 0.25.
    // The tolerance leaves room for a little sinking or hovering at the contact.
    EXPECT_NEAR(brick->transform()->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(glm::length(body->velocity()), 0, 0.05f);
    // The brick lies on the ground for many steps, but a hit is recorded when the contact begins
    // and not while it lasts.
    EXPECT_THAT(Journal::Lines(), ElementsAre("brick.hit ground"));
}

TEST_F(PhysicsBodies, MovingTheTransformOfADynamicBodyPlacesIt) {
    platform::Physics::SetGravity({0, 0, 0});
    GameObject* ball = Object("ball", {0, 0, 0});
    Sphere(ball, 0.5f);
    Rigidbody* body = Body(ball, /*kinematic=*/false);
    body->SetVelocity({1, 0, 0});
    Steps(10);
    // Overwrites the x travelled so far with 0 but leaves the velocity alone, so the next ten
    // steps start again from x 0.
    ball->transform()->SetPosition({0, 10, 0});
    Steps(10);
    // Ten steps at speed 1 cover 0.2. Had the new position been ignored, x would be about 0.4 and
    // y still 0.
    EXPECT_NEAR(ball->transform()->position().x, 0.2f, 1e-3f) << "continues from where it was put";
    EXPECT_NEAR(ball->transform()->position().y, 10, 1e-4f);
}

TEST_F(PhysicsBodies, BodyThatKeepsItsPoseLeavesItsTransformAlone) {
    GameObject* ball = Object("ball", {0, 5, 0});
    Sphere(ball, 0.5f);
    Rigidbody* body = Body(ball, /*kinematic=*/false);
    body->SetWritesTransform(false);
    Steps(10);
    // The transform must keep the exact value it was given, while the velocity check below shows
    // that the simulation still moves the body.
    EXPECT_FLOAT_EQ(ball->transform()->position().y, 5);
    EXPECT_LT(body->velocity().y, -1) << "yet it falls";
}

TEST_F(PhysicsBodies, KinematicBodyIgnoresVelocityAndPushesDynamicBodiesAside) {
    GameObject* ground = Object("ground", {0, -0.5f, 0});
    // Wide enough that the crate stays on the ground while it is pushed along x.
    Box(ground, {40, 1, 10});
    GameObject* crate = Object("crate", {2, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Body(crate, /*kinematic=*/false);
    GameObject* pusher = Object("pusher", {0, 1, 0});
    Capsule(pusher, 0.5f, 2);
    Rigidbody* body = Body(pusher, /*kinematic=*/true);
    // A large upward speed would show in the y check at once if a kinematic body took any notice
    // of it.
    body->SetVelocity({0, 50, 0});
    for (int i = 0; i < 40; ++i) {
        // Small moves make the pusher meet the crate's side instead of landing beyond it. After 40
        // of them it stands at x 4, well past where the crate began.
        pusher->transform()->Translate({0.1f, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().y, 1, 1e-5f) << "a kinematic body moves only by its transform";
    EXPECT_EQ(body->velocity(), Vector3(0));
    // In touch, the centres are 1 apart, the capsule's radius of 0.5 plus half the crate; 0.8
    // allows for some overlap while pushing.
    EXPECT_GT(crate->transform()->position().x, pusher->transform()->position().x + 0.8f) << "pushed ahead";
}

TEST_F(PhysicsBodies, ContactNamesTheChildColliderOfACompoundBodyThatTouched) {
    platform::Physics::SetGravity({0, 0, 0});
    GameObject* cart = Object("cart", {0, 0, 0});
    Body(cart, /*kinematic=*/false);
    cart->AddComponent<ContactRecorder>();
    GameObject* left = Object("left", {-2, 0, 0}, cart->transform());
    Box(left, {1, 1, 1});
    left->AddComponent<ContactRecorder>();
    GameObject* right = Object("right", {2, 0, 0}, cart->transform());
    Box(right, {1, 1, 1});
    right->AddComponent<ContactRecorder>();
    // Spans x 2.4 to 3, while the right box spans 1.5 to 2.5, so they overlap by 0.1 from the
    // start and nothing needs to move.
    GameObject* post = Object("post", {2.7f, 0, 0});  // overlaps the right box only
    Box(post, {0.6f, 3, 3});
    auto* postRecorder = post->AddComponent<ContactRecorder>();
    Steps(2);
    // A contact is heard both by the object whose collider touched and by the object that holds
    // the body. The left box belongs to the same body but touched nothing, so it stays silent.
    EXPECT_THAT(Journal::Of("right.hit"), ElementsAre("right.hit post"));
    EXPECT_THAT(Journal::Of("cart.hit"), ElementsAre("cart.hit post"));
    EXPECT_TRUE(Journal::Of("left.").empty());
    // Seen from the post, the collider is the child that touched, while the rigidbody and the
    // transform are those of the cart that carries it.
    EXPECT_EQ(postRecorder->last.collider, right->GetComponent<platform::Collider>());
    EXPECT_EQ(postRecorder->last.rigidbody, cart->GetComponent<Rigidbody>());
    EXPECT_EQ(postRecorder->last.transform, cart->transform());
}

// A body with no collider of its own is only a carrier of mass; the game may still move it,
// and a collider added below it later makes it solid.
TEST_F(PhysicsBodies, BodyWithoutCollidersIsPlacedByItsTransformAndTakesAChildColliderLater) {
    GameObject* ground = Object("ground", {0, -0.5f, 0});
    Box(ground, {10, 1, 10});
    GameObject* carrier = Object("carrier", {0, 3, 0});
    Body(carrier, /*kinematic=*/false);
    carrier->AddComponent<ContactRecorder>();
    Steps(5);
    EXPECT_LT(carrier->transform()->position().y, 3) << "falls with no collider";
    carrier->transform()->SetPosition({1, 3, 0});
    Steps(1);
    EXPECT_NEAR(carrier->transform()->position().x, 1, 1e-4f) << "continues from where it was put";
    // One step's fall from y 3 is small, so a value above 2.9 means that the body started from the
    // new place and not from where it had fallen to.
    EXPECT_GT(carrier->transform()->position().y, 2.9f);
    // Given in world space, next to the carrier, which has dropped slightly below y 3 by now; the
    // small offset stays within the tolerance of the resting height.
    GameObject* hull = Object("hull", {1, 3, 0}, carrier->transform());
    Box(hull, {0.5f, 0.5f, 0.5f});
    Steps(120);
    // The hull is 0.5 high and nearly centred on the carrier, so the carrier comes to rest half of
    // that above the ground.
    EXPECT_NEAR(carrier->transform()->position().y, 0.25f, 0.03f) << "rests on the ground by its new collider";
    // The recorder sits on the carrier and the collider on its child, so the hit has to reach the
    // object with the body, and it does so once.
    EXPECT_THAT(Journal::Of("carrier.hit"), ElementsAre("carrier.hit ground"));
}

}  // namespace

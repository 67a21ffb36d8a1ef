// The ragdoll manager: parts at rest after creation, the fall, the wait for a still body, the
// get-up under the fallen hips facing along the body, and the fade into the animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "enemies/RagdollManager.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Rigidbody;
using platform::Vector3;

// A binary fraction, so frame times add up to the fade's half second exactly.
constexpr float kStep = test::kExactStep;

// A fallen humanoid lying flat: hips at (3, 0.4, 5), head 0.5 towards +z, upper legs 0.2 to
// either side and 0.1 towards -z. Gravity is off so a body given no velocity lies still.
class RagdollManagerTest : public test::EngineTest {
protected:
    void SetUp() override {
        auto& library = engine.Module<platform::AnimationSystem>().library();
        std::string error;
        // The get-up clips hold the head 0.9 ahead of the hips, so the fade has a pose to reach.
        const auto clip = platform::Json::parse(R"({"length": 2, "bones": {"Head": {"position": [[0, [0, 0, 0.9]]]}}})");
        ASSERT_TRUE(library.AddClip("GetUpClip", clip, error)) << error;
        ASSERT_TRUE(library.AddClip("IdleClip", platform::Json::parse(R"({"length": 1, "bones": {}})"), error)) << error;
        ASSERT_TRUE(library.AddController("Rig", platform::Json::parse(R"({"layers": [{"name": "Base", "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "IdleClip"}],
            "machines": [{"name": "GetUp", "states": [{"name": "GetUpFromBelly", "clip": "GetUpClip"},
                                                      {"name": "GetUpFromBack", "clip": "GetUpClip"}]}]}]})"),
                                          error))
            << error;
    }

    // Builds the rig with the left upper leg at +x (face up) or at -x (face down).
    void Build(bool faceUp, bool getUp = true) {
        root = GameObject::Create("Enemy");
        rootBody = root->AddComponent<Rigidbody>();
        rootCollider = root->AddComponent<platform::BoxCollider>();
        rootBody->SetUseGravity(false);
        hips = Bone("Hips", root->transform(), {3, 0.4f, 5});
        const float side = faceUp ? 0.2f : -0.2f;
        Bone("LeftUpperLeg", hips, {side, 0, -0.1f});
        Bone("RightUpperLeg", hips, {-side, 0, -0.1f});
        head = Bone("Head", hips, {0, 0, 0.5f});
        auto* animator = root->AddComponent<platform::Animator>();
        animator->SetController("Rig");
        ragdoll = root->AddComponent<RagdollManager>();
        ragdoll->isGetUp = getUp;
        Frames(1, kStep);
    }
    platform::Transform* Bone(const std::string& name, platform::Transform* parent, Vector3 local) {
        GameObject* bone = GameObject::Create(name);
        bone->transform()->SetParent(parent, false);
        bone->transform()->SetLocalPosition(local);
        auto* body = bone->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        bone->AddComponent<platform::SphereCollider>()->SetRadius(0.05f);
        if (parent != root->transform()) {
            auto* joint = bone->AddComponent<platform::CharacterJoint>();
            joint->SetConnectedBody(parent->gameObject()->GetComponent<Rigidbody>());
            joint->SetAutoConfigureConnectedAnchor(true);
        }
        return bone->transform();
    }
    void Floor(float top) {
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, top - 0.5f, 0});
        floor->AddComponent<platform::BoxCollider>()->SetSize({100, 1, 100});
    }
    // Runs frames until the get-up has begun; false if it never does.
    bool UntilGetUp(int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            if (ragdoll->state() == RagdollState::BlendToAnim) return true;
            Frames(1, kStep);
        }
        return ragdoll->state() == RagdollState::BlendToAnim;
    }
    platform::Animator* Anim() const { return root->GetComponent<platform::Animator>(); }

    void ExpectGetUp(bool faceUp, const char* state, Vector3 forward) {
        Floor(0.1f);
        Build(faceUp);
        const Vector3 hipsBefore = hips->position();
        ragdoll->RagdollIn({0, 0, 0});
        ASSERT_TRUE(UntilGetUp());
        EXPECT_TRUE(Anim()->enabled());
        EXPECT_NEAR(glm::distance(hips->position(), hipsBefore), 0, 1e-3f) << "the hips keep their place";
        const Vector3 rootAt = root->transform()->position();
        EXPECT_NEAR(rootAt.x, 3, 1e-3f);
        EXPECT_NEAR(rootAt.y, 0.1f, 1e-3f) << "on the floor found below the hips";
        EXPECT_NEAR(rootAt.z, 5, 1e-3f);
        EXPECT_NEAR(glm::distance(root->transform()->forward(), forward), 0, 1e-3f);
        for (const RigidComponent& part : ragdoll->rigids()) EXPECT_TRUE(part.RigidBody->isKinematic());
        Frames(1, kStep);
        EXPECT_TRUE(Anim()->GetCurrentAnimatorStateInfo(0).IsName(state));
    }

    GameObject* root = nullptr;
    Rigidbody* rootBody = nullptr;
    platform::Collider* rootCollider = nullptr;
    platform::Transform* hips = nullptr;
    platform::Transform* head = nullptr;
    RagdollManager* ragdoll = nullptr;
};

TEST_F(RagdollManagerTest, AfterCreationEveryPartBelowTheRootRestsAndTheRootIsUntouched) {
    Build(true);
    EXPECT_EQ(ragdoll->state(), RagdollState::Animated);
    ASSERT_EQ(ragdoll->rigids().size(), 4u) << "hips, two legs, head; not the root's own body";
    for (const RigidComponent& part : ragdoll->rigids()) {
        EXPECT_TRUE(part.RigidBody->isKinematic()) << part.RigidBody->gameObject()->name();
        EXPECT_TRUE(part.BoneCollider()->isTrigger()) << part.RigidBody->gameObject()->name();
    }
    EXPECT_FALSE(rootBody->isKinematic());
    EXPECT_FALSE(rootCollider->isTrigger());
    EXPECT_EQ(ragdoll->transforms().size(), 5u) << "every transform, the root's own included";
    EXPECT_EQ(ragdoll->transforms().front().Node.get(), root->transform());
}

TEST_F(RagdollManagerTest, WithoutGetUpTheBodyFallsForGoodWithTheSameVelocityOnEveryPart) {
    Build(true, /*getUp=*/false);
    ragdoll->RagdollIn({0.5f, 0, 0});
    EXPECT_FALSE(Anim()->enabled());
    for (const RigidComponent& part : ragdoll->rigids()) {
        EXPECT_FALSE(part.RigidBody->isKinematic());
        EXPECT_FALSE(part.BoneCollider()->isTrigger());
        EXPECT_EQ(part.RigidBody->velocity(), Vector3(0.5f, 0, 0));
    }
    EXPECT_EQ(ragdoll->state(), RagdollState::Animated);
    Frames(40, kStep);
    EXPECT_EQ(ragdoll->state(), RagdollState::Animated);
    EXPECT_FALSE(Anim()->enabled()) << "never gets up";
    EXPECT_FALSE(ragdoll->rigids().front().RigidBody->isKinematic());
}

TEST_F(RagdollManagerTest, TheGetUpWaitsForTheHipsToMoveSlowerThanATenthOfAUnitPerSecond) {
    struct Case {
        float speed;
        bool getsUp;
    };
    for (const Case c : {Case{0, true}, Case{0.05f, true}, Case{0.1f, false}, Case{0.3f, false}}) {
        SCOPED_TRACE(c.speed);
        Build(true);
        ragdoll->RagdollIn({0, 0, c.speed});
        EXPECT_EQ(ragdoll->state(), RagdollState::WaitStablePosition);
        Frames(1, kStep);  // several physics steps
        EXPECT_EQ(ragdoll->state() == RagdollState::BlendToAnim, c.getsUp);
        if (!c.getsUp) {
            Frames(10, kStep);
            EXPECT_EQ(ragdoll->state(), RagdollState::WaitStablePosition);
            EXPECT_FALSE(Anim()->enabled());
        }
        root->SetActive(false);
    }
}

// Lying face up the character gets up facing from the head towards the hips; face down,
// from the hips towards the head.
TEST_F(RagdollManagerTest, FaceUpGetsUpFromTheBackUnderTheHipsOnTheFloor) {
    ExpectGetUp(true, "GetUp.GetUpFromBack", {0, 0, -1});
}

TEST_F(RagdollManagerTest, FaceDownGetsUpFromTheBellyUnderTheHipsOnTheFloor) {
    ExpectGetUp(false, "GetUp.GetUpFromBelly", {0, 0, 1});
}

// Face up the root turns half round to get up; the hips, below it, keep their world orientation.
TEST_F(RagdollManagerTest, TheHipsKeepTheirWorldOrientationAsTheRootTurns) {
    Floor(0.1f);
    Build(true);
    hips->SetRotation(platform::Euler(10, 30, 0));
    const platform::Quaternion before = hips->rotation();
    ragdoll->RagdollIn({0, 0, 0});
    ASSERT_TRUE(UntilGetUp());
    ASSERT_LT(glm::dot(root->transform()->forward(), Vector3(0, 0, 1)), 0) << "the root turned";
    EXPECT_NEAR(std::abs(glm::dot(hips->rotation(), before)), 1.0f, 1e-4f);
}

TEST_F(RagdollManagerTest, WithNothingBelowButItsOwnCollidersTheRootGoesToTheHipsHeight) {
    Build(false);
    // A part of the body right under the hips, in the way of the ray down to the floor.
    Bone("Knee", hips, {0, -0.3f, 0});
    ragdoll->RagdollIn({0, 0, 0});
    ASSERT_TRUE(UntilGetUp());
    EXPECT_NEAR(glm::distance(root->transform()->position(), Vector3(3, 0.4f, 5)), 0, 1e-3f);
}

TEST_F(RagdollManagerTest, TheFadeRunsFromTheFallenPoseToTheAnimationInHalfASecond) {
    Floor(0);
    Build(true);
    const float restZ = head->localPosition().z;  // 0.5 as it fell
    ragdoll->RagdollIn({0, 0, 0});
    ASSERT_TRUE(UntilGetUp());
    const float began = platform::Time::time();
    float lastZ = restZ;
    int frames = 0;
    while (ragdoll->state() == RagdollState::BlendToAnim && frames < 40) {
        Frames(1, kStep);
        ++frames;
        const float r = 1 - std::min((platform::Time::time() - began) / 0.5f, 1.0f);
        // The head's local position lies on the way from the animation's 0.9 back to 0.5.
        EXPECT_NEAR(head->localPosition().z, 0.9f + (restZ - 0.9f) * r, 1e-3f) << "frame " << frames;
        EXPECT_GE(head->localPosition().z, lastZ - 1e-5f) << "moves one way only";
        lastZ = head->localPosition().z;
    }
    EXPECT_EQ(ragdoll->state(), RagdollState::Animated);
    EXPECT_NEAR(platform::Time::time() - began, 0.5f, 1e-4f) << "ends on the first frame at least 0.5 s on";
    EXPECT_NEAR(head->localPosition().z, 0.9f, 1e-4f) << "the pose is the animation's";
}

TEST_F(RagdollManagerTest, FallingAgainMidFadeWaitsAgainWithTheAnimationOffAndThePartsFree) {
    Floor(0);
    Build(true);
    ragdoll->RagdollIn({0, 0, 0});
    ASSERT_TRUE(UntilGetUp());
    Frames(2, kStep);
    ASSERT_EQ(ragdoll->state(), RagdollState::BlendToAnim);
    ragdoll->RagdollIn({0, 0, 2});
    EXPECT_EQ(ragdoll->state(), RagdollState::WaitStablePosition);
    EXPECT_FALSE(Anim()->enabled());
    for (const RigidComponent& part : ragdoll->rigids()) EXPECT_FALSE(part.RigidBody->isKinematic());
    Frames(5, kStep);
    EXPECT_EQ(ragdoll->state(), RagdollState::WaitStablePosition) << "still sliding at 2 units/s";
}

}  // namespace

// The ragdoll dummy beside the start, in the game's own scene: pushed over, it falls onto the
// start platform in one piece, lies still, and the ragdoll manager gets it up again onto its
// feet with the animation running.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "enemies/RagdollManager.h"
#include "platform/anim/animator.h"
#include "platform/anim/human_bones.h"
#include "platform/core/bounds.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/case_names.h"
#include "support/game_fixture.h"

namespace {

using platform::GameObject;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector3;

// A bone of the dummy with the body its joint hangs from, and where it sat on that body standing.
struct Bone {
    std::string name;
    Transform* node = nullptr;
    Transform* parent = nullptr;  // the connected body's bone; null for the hips
    Vector3 restInParent{0, 0, 0};
    Vector3 start{0, 0, 0};  // world position standing
};

// Where a bone lies: in the world, and relative to the bone its joint hangs from.
struct Pose {
    Vector3 at{0, 0, 0};
    Vector3 inParent{0, 0, 0};
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class RagdollDummy : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = test::GameEngine();
        Frames(1);
        GameObject* found = GameObject::Find("RagdollDummy");
        ASSERT_NE(found, nullptr) << "the scene has no RagdollDummy";
        dummy = found->transform();
        manager = found->GetComponent<RagdollManager>();
        anim = found->GetComponent<platform::Animator>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(anim, nullptr);
        for (const RigidComponent& part : manager->rigids()) bones.push_back(Describe(part));
        GameObject* platformObject = GameObject::Find("StartPlatform");
        ASSERT_NE(platformObject, nullptr);
        ASSERT_NE(platformObject->GetComponent<platform::Collider>(), nullptr);
        platformBox = platformObject->GetComponent<platform::Collider>()->bounds();
    }
    float PlatformTop() const { return platformBox.max().y; }
    // Whether a point lies over the start platform's top, x and z.
    bool OverPlatform(const Vector3& p) const {
        return p.x > platformBox.min().x && p.x < platformBox.max().x && p.z > platformBox.min().z &&
               p.z < platformBox.max().z;
    }
    void TearDown() override { engine_.reset(); }
    void Frames(int n) { test::RunFrames(*engine_, n); }

    Bone Describe(const RigidComponent& part) const {
        Bone bone;
        bone.node = part.RigidBody->transform();
        bone.name = bone.node->gameObject()->name();
        bone.start = bone.node->position();
        if (part.Joint && part.Joint->connectedBody()) {
            bone.parent = part.Joint->connectedBody()->transform();
            bone.restInParent = bone.parent->InverseTransformPoint(bone.start);
        }
        return bone;
    }
    Transform* Hips() const { return anim->GetBoneTransform(platform::HumanBodyBones::Hips); }
    Transform* Head() const { return anim->GetBoneTransform(platform::HumanBodyBones::Head); }

    // Frames until the manager starts the get-up, keeping the pose of the last frame it still
    // waited in: the body as it lay. False when it never starts within `seconds`.
    bool UntilGetUp(float seconds, std::map<std::string, Pose>& lying) {
        for (int frame = 0; frame < seconds * 60; ++frame) {
            std::map<std::string, Pose> pose;
            for (const Bone& bone : bones) {
                Pose& here = pose[bone.name];
                here.at = bone.node->position();
                if (bone.parent) here.inParent = bone.parent->InverseTransformPoint(here.at);
            }
            Frames(1);
            if (manager->state() == RagdollState::BlendToAnim) {
                lying = pose;
                return true;
            }
        }
        return false;
    }
    bool UntilState(const char* state, float seconds) {
        for (int frame = 0; frame < seconds * 60; ++frame) {
            if (anim->GetCurrentAnimatorStateInfo(0).IsName(state)) return true;
            Frames(1);
        }
        return anim->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    Transform* dummy = nullptr;
    RagdollManager* manager = nullptr;
    platform::Animator* anim = nullptr;
    std::vector<Bone> bones;
    platform::Bounds platformBox;

private:
    test::TempPrefs prefs_;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(RagdollDummy, StandsBesideTheStartOutOfTheLaneWithEveryBoneAtRest) {
    const Vector3 at = dummy->position();
    EXPECT_GT(std::fabs(at.x), 6) << "clear of the runner's lane, x from -5 to 5";
    EXPECT_TRUE(OverPlatform(at + Vector3(1, 0, 1)) && OverPlatform(at - Vector3(1, 0, 1)))
        << "a metre clear of the start platform's edges";
    EXPECT_NEAR(at.y, PlatformTop(), 1e-4f) << "standing on the start platform";
    EXPECT_EQ(manager->state(), RagdollState::Animated);
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(manager->isGetUp) << "a dummy that never got up would lie there for good";
    // Twelve bones: hips, spine, chest, head, two arms and two legs of two parts each.
    ASSERT_EQ(bones.size(), 12u);
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& bone = bones[i];
        const RigidComponent& part = manager->rigids()[i];
        SCOPED_TRACE(bone.name);
        ASSERT_NE(part.BoneCollider(), nullptr) << "no collider";
        EXPECT_TRUE(part.BoneCollider()->isTrigger());
        EXPECT_TRUE(part.RigidBody->isKinematic());
        if (bone.node != Hips()) {
            ASSERT_NE(bone.parent, nullptr) << "no joint to the bone above";
            EXPECT_TRUE(bone.node->IsChildOf(bone.parent)) << "the joint ties it to a bone it does not hang from";
        }
    }
}

struct PushCase {
    const char* name;
    float along;  // the push along the way the dummy faces [Units: world units/s]
    const char* getUp;
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class PushedOver : public RagdollDummy, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushedOver, FallsOntoThePlatformInOnePieceLiesStillAndGetsUpStanding) {
    const PushCase& c = GetParam();
    ASSERT_EQ(bones.size(), 12u);
    const Vector3 push = dummy->forward() * c.along + Vector3(0, 0.5f, 0);
    manager->RagdollIn(push);
    ASSERT_FALSE(anim->enabled());
    ASSERT_EQ(manager->state(), RagdollState::WaitStablePosition);

    std::map<std::string, Pose> lying;
    ASSERT_TRUE(UntilGetUp(6, lying)) << "the manager never found the body lying still; the hips are at y "
                                      << Hips()->position().y << ", moving at "
                                      << glm::length(Hips()->gameObject()->GetComponent<Rigidbody>()->velocity());
    for (const Bone& bone : bones) {
        SCOPED_TRACE(bone.name);
        const Vector3 p = lying.at(bone.name).at;
        ASSERT_TRUE(Finite(p));
        EXPECT_GT(p.y, PlatformTop() - 0.05f) << "through the platform";
        EXPECT_LT(p.y, PlatformTop() + 0.5f) << "not lying down";
        EXPECT_LT(glm::distance(Vector3(p.x, 0, p.z), Vector3(bone.start.x, 0, bone.start.z)), 2.5f)
            << "flung away from where it fell";
        EXPECT_TRUE(OverPlatform(p)) << "off the platform's edge";
        // Held by its joint where it hung from the bone above, however that bone lies.
        if (bone.parent) {
            EXPECT_LT(glm::distance(lying.at(bone.name).inParent, bone.restInParent), 0.04f) << "torn off its joint";
        }
    }
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName(c.getUp))
        << "plays " << anim->GetCurrentAnimatorStateInfo(0).name;

    ASSERT_TRUE(UntilState("Idle", 4)) << "the get-up never ended in Idle";
    EXPECT_EQ(manager->state(), RagdollState::Animated);
    EXPECT_TRUE(anim->enabled());
    const Vector3 root = dummy->position();
    const Vector3 fallenHips = lying.at(Hips()->gameObject()->name()).at;
    EXPECT_LT(glm::distance(Vector3(root.x, 0, root.z), Vector3(fallenHips.x, 0, fallenHips.z)), 0.05f)
        << "stands up where its hips lay";
    EXPECT_NEAR(root.y, PlatformTop(), 0.02f) << "the root stands on the platform";
    EXPECT_GT(glm::dot(dummy->up(), Vector3(0, 1, 0)), 0.999f) << "upright";
    EXPECT_GT(Head()->position().y - root.y, 0.85f) << "the head is up where a standing dummy has it";
    EXPECT_NEAR(Hips()->position().y - root.y, 0.55f, 0.08f);
    for (const RigidComponent& part : manager->rigids()) {
        SCOPED_TRACE(part.RigidBody->gameObject()->name());
        EXPECT_TRUE(part.RigidBody->isKinematic()) << "at rest again";
        EXPECT_TRUE(part.BoneCollider()->isTrigger());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PushedOver,
                         ::testing::Values(PushCase{"Forward", 2.5f, "GetUp.GetUpFromBelly"},
                                           PushCase{"Backward", -2.5f, "GetUp.GetUpFromBack"}),
                         test::CaseNames{});

}  // namespace

// The ragdoll: parts at rest and set free, the joint easing from the pose a bone was caught
// in, and the deaths that set it off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pickups/Brick.h"
#include "platform/anim/animator.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player_fixture.h"
#include "support/case_names.h"

namespace {

using platform::CharacterJoint;
using platform::GameObject;
using platform::Rigidbody;
using platform::SoftJointLimit;
using platform::Vector3;
using ::testing::ElementsAre;

// A runner with three bones under him: a pelvis without a joint, a thigh whose collider lies
// on its "_ColliderRotator" child and whose joint anchors itself, and an arm with a collider
// of its own, a solid rotator child that is none of the ragdoll's business, and a joint the
// scene anchors by hand.
class RagdollEasing : public test::PlayerStage {
protected:
    void SetUp() override {
        // The base set-up has to come first: it loads the scene and fills controller, which
        // BarePlayer writes the runner into.
        PlayerStage::SetUp();
        player = BarePlayer();
        pelvis = Bone("Pelvis", player->transform(), {0, 1, 0});
        pelvis->AddComponent<platform::BoxCollider>();
        // The scale of 2 and the quarter turn make the pelvis's frame differ from the world's, so
        // an anchor converted by position alone would come out wrong.
        pelvis->transform()->SetLocalScale({2, 2, 2});
        pelvis->transform()->SetLocalRotation(platform::Euler(0, 90, 0));
        thigh = Bone("Thigh", pelvis->transform(), {0, -0.3f, 0});
        // The name is the bone's own name plus "_ColliderRotator"; the thigh itself has no
        // collider, so this child is the one place to find it.
        GameObject* rotator = GameObject::Create("Thigh_ColliderRotator");
        rotator->transform()->SetParent(thigh->transform(), false);
        thighCollider = rotator->AddComponent<platform::CapsuleCollider>();
        thighJoint = Joint(thigh, /*autoAnchor=*/true);
        arm = Bone("Arm", pelvis->transform(), {0.3f, 0.2f, 0});
        arm->AddComponent<platform::SphereCollider>();
        // A decoy: it is named like a rotator, but the arm already has a sphere collider of its
        // own.
        GameObject* armRotator = GameObject::Create("Arm_ColliderRotator");
        armRotator->transform()->SetParent(arm->transform(), false);
        armRotatorCollider = armRotator->AddComponent<platform::BoxCollider>();
        armJoint = Joint(arm, /*autoAnchor=*/false);
        armJoint->SetConnectedAnchor({0.1f, 0.1f, 0.1f});
        // The runner's component was added before any bone existed, so the whole skeleton has to
        // be in place before this frame, after which the tests expect his parts to be listed.
        Frames(1);
    }

    // Parented without keeping the world position, then placed, so local is the rest position in
    // the parent's frame whatever the parent's turn and scale.
    static GameObject* Bone(const std::string& name, platform::Transform* parent, Vector3 local) {
        GameObject* bone = GameObject::Create(name);
        bone->transform()->SetParent(parent, false);
        bone->transform()->SetLocalPosition(local);
        bone->AddComponent<Rigidbody>();
        return bone;
    }
    // Needs the pelvis and its body to exist already, since each joint connects to it. Both joints
    // get the same four limits, so one set of saved values serves to check either.
    CharacterJoint* Joint(GameObject* bone, bool autoAnchor) {
        auto* joint = bone->AddComponent<CharacterJoint>();
        joint->SetConnectedBody(pelvis->GetComponent<Rigidbody>());
        joint->SetAutoConfigureConnectedAnchor(autoAnchor);
        joint->SetHighTwistLimit(kHigh);
        joint->SetLowTwistLimit(kLow);
        joint->SetSwing1Limit(kSwing1);
        joint->SetSwing2Limit(kSwing2);
        return joint;
    }
    void ExpectLimits(const CharacterJoint& joint, float high, float low, float swing1, float swing2,
                      const char* when) const {
        // Half a degree of tolerance absorbs the rounding of summed frame times.
        EXPECT_NEAR(joint.highTwistLimit().limit, high, 0.5f) << when;
        EXPECT_NEAR(joint.lowTwistLimit().limit, low, 0.5f) << when;
        EXPECT_NEAR(joint.swing1Limit().limit, swing1, 0.5f) << when;
        EXPECT_NEAR(joint.swing2Limit().limit, swing2, 0.5f) << when;
        // Only the angle is eased; the other fields of a limit must keep their configured values
        // all the way through.
        EXPECT_EQ(joint.highTwistLimit().bounciness, kHigh.bounciness) << when;
        EXPECT_EQ(joint.swing1Limit().contactDistance, kSwing1.contactDistance) << when;
    }
    void ExpectSavedLimits(const CharacterJoint& joint, const char* when) const {
        // Whole limits are compared without tolerance, so values merely eased close to the
        // configured ones do not pass.
        EXPECT_EQ(joint.highTwistLimit(), kHigh) << when;
        EXPECT_EQ(joint.lowTwistLimit(), kLow) << when;
        EXPECT_EQ(joint.swing1Limit(), kSwing1) << when;
        EXPECT_EQ(joint.swing2Limit(), kSwing2) << when;
    }
    // The limits a fraction t of the way from wide open to the configured ones.
    void ExpectEasedTo(float t, const char* when) const {
        // Half way, t = 0.5, the high twist is 177 + (50 - 177) * 0.5 = 113.5 and the low twist
        // -177 + (-30 + 177) * 0.5 = -103.5. The low limit opens toward the negative side, hence
        // its own sign.
        ExpectLimits(*thighJoint, 177 + (kHigh.limit - 177) * t, -177 + (kLow.limit + 177) * t,
                     177 + (kSwing1.limit - 177) * t, 177 + (kSwing2.limit - 177) * t, when);
    }

    // The four angles all differ, so a limit saved or restored in another's place shows up.
    static constexpr SoftJointLimit kHigh{50, 0.2f, 1};
    static constexpr SoftJointLimit kLow{-30, 0, 0};
    static constexpr SoftJointLimit kSwing1{20, 0, 2};
    static constexpr SoftJointLimit kSwing2{10, 0.1f, 0};

    Player* player = nullptr;
    GameObject* pelvis = nullptr;
    GameObject* thigh = nullptr;
    GameObject* arm = nullptr;
    platform::Collider* thighCollider = nullptr;
    platform::Collider* armRotatorCollider = nullptr;
    CharacterJoint* thighJoint = nullptr;
    CharacterJoint* armJoint = nullptr;
};

TEST_F(RagdollEasing, PartsRestAsKinematicTriggersEachFoundByItsOwnColliderOrItsRotator) {
    // Must hold before the parts are indexed below: 0 is the pelvis and 1 the thigh, in the order
    // they were built.
    ASSERT_EQ(player->_rigids.size(), 3u);
    for (const RigidComponent& part : player->_rigids) {
        EXPECT_TRUE(part.RigidBody->isKinematic()) << part.RigidBody->gameObject()->name();
        EXPECT_TRUE(part.BoneCollider()->isTrigger()) << part.RigidBody->gameObject()->name();
    }
    EXPECT_EQ(player->_rigids[1].BoneCollider(), thighCollider);
    EXPECT_FALSE(armRotatorCollider->isTrigger()) << "a bone with its own collider never looks at its rotator";
    EXPECT_FALSE(player->_rigids[0].Joint);
    // The pelvis has no joint, so there is no anchor to remember and the default stays zero.
    EXPECT_EQ(player->_rigids[0].ConnectedAnchorDefault, Vector3(0, 0, 0));
    // The remembered anchor is the thigh's rest position in the pelvis's frame, the same numbers
    // it was placed with.
    EXPECT_NEAR(glm::distance(player->_rigids[1].ConnectedAnchorDefault, Vector3(0, -0.3f, 0)), 0, 1e-4f);
}

TEST_F(RagdollEasing, FreedJointHoldsThePoseThenEasesToItsAnchorAndLimitsAndAnchorsItselfAgain) {
    // Moved only after the rest anchor was recorded, so the caught pose and the rest pose differ
    // and the easing has a distance to cover.
    thigh->transform()->SetLocalPosition({0.1f, -0.4f, 0});  // where the animation left it
    player->ActivateRagdollParts(true);
    for (const RigidComponent& part : player->_rigids) {
        EXPECT_FALSE(part.RigidBody->isKinematic());
        EXPECT_FALSE(part.BoneCollider()->isTrigger());
    }
    // The joint must stop anchoring itself while the easing sets its anchor by hand.
    EXPECT_FALSE(thighJoint->autoConfigureConnectedAnchor());
    // In the pelvis's own frame: its turn and its scale of 2 undone.
    EXPECT_NEAR(glm::distance(thighJoint->connectedAnchor(), Vector3(0.1f, -0.4f, 0)), 0, 1e-4f);
    ExpectEasedTo(0, "on the frame of the death");

    Frames(9);  // 9/60 s of 0.3 s
    ExpectEasedTo(0.5f, "half way");
    // The middle between the caught (0.1, -0.4, 0) and the rest (0, -0.3, 0), so anchor and limits
    // move at the same pace.
    EXPECT_NEAR(glm::distance(thighJoint->connectedAnchor(), Vector3(0.05f, -0.35f, 0)), 0, 1e-3f);

    player->ActivateRagdollParts(true);  // a second death while the easing runs
    Frames(1);
    // Ten of the 18 frames that make up 0.3 s put the high twist near 106. A restart would be at
    // 1/18, with the high twist still near 170.
    ExpectEasedTo(10.0f / 18, "carried on, not restarted");

    Vector3 lastHeld = thighJoint->connectedAnchor();
    // Starts at 10 because nine frames and then one more have already run since the first death.
    int frames = 10;
    while (!thighJoint->autoConfigureConnectedAnchor() && frames < 40) {
        // Taken before each frame, so after the loop it holds the last anchor seen while the joint
        // was still anchored by hand.
        lastHeld = thighJoint->connectedAnchor();
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(thighJoint->autoConfigureConnectedAnchor());
    EXPECT_GE(frames, 18) << "0.3 s of frames";
    EXPECT_LE(frames, 20) << "then one physics step";
    EXPECT_NEAR(glm::distance(lastHeld, Vector3(0, -0.3f, 0)), 0, 1e-4f) << "held at rest until it anchors itself";
    ExpectSavedLimits(*thighJoint, "after the easing, never the eased values");

    player->ActivateRagdollParts(true);
    EXPECT_FALSE(thighJoint->autoConfigureConnectedAnchor()) << "a death after the easing eases again";
    // Also shows that the first easing left nothing half open behind: the third call starts from
    // 177 and not from where the second one stood.
    ExpectEasedTo(0, "again from wide open");
}

TEST_F(RagdollEasing, HandAnchoredJointsAndJointlessPartsAreFreedButNeverEased) {
    player->ActivateRagdollParts(true);
    // 30 frames are 0.5 s, longer than the 0.3 s an easing takes, so one applied here by mistake
    // would have run its full course.
    Frames(30);
    EXPECT_FALSE(armJoint->autoConfigureConnectedAnchor());
    EXPECT_EQ(armJoint->connectedAnchor(), Vector3(0.1f, 0.1f, 0.1f));
    ExpectSavedLimits(*armJoint, "untouched");
    // Lacking a joint only means there is nothing to ease; the body is still released.
    EXPECT_FALSE(pelvis->GetComponent<Rigidbody>()->isKinematic());
}

struct DeathCase {
    const char* name;
    const char* tag;
    bool brick;
    // Read only when brick is true, since only then does the object carry the component that holds
    // the flag.
    bool fallen;
    GameState state;
    bool dies;
};

class RagdollDeath : public test::PlayerStage, public ::testing::WithParamInterface<DeathCase> {
protected:
    // Serves twice: before the run, so that a later change can be put down to the collision, and
    // again after it in the cases he survives.
    void ExpectAlive(Player* player) const {
        EXPECT_FALSE(player->isDead);
        EXPECT_TRUE(player->capsuleCollider->enabled());
        EXPECT_TRUE(player->anim->enabled());
        for (const RigidComponent& part : player->_rigids) EXPECT_TRUE(part.RigidBody->isKinematic());
    }
};

TEST_P(RagdollDeath, RunningIntoWhatKillsRagdollsTheRunner) {
    const DeathCase& c = GetParam();
    Player* player = RiggedPlayer();
    GameObject* thing = GameObject::Create("Thing");
    thing->SetTag(c.tag);
    thing->transform()->SetPosition({0.5f, 1, 4});
    // Around its position the box reaches from z 3.5 to 4.5 and from x -1 to 2, so it stands
    // across the way of a runner going straight ahead from the origin.
    thing->AddComponent<platform::BoxCollider>()->SetSize({3, 2, 1});
    if (c.brick) {
        Rigidbody* body = thing->AddComponent<Rigidbody>();
        // Without this the brick would drop away from the height it was placed at before he gets
        // there.
        body->SetUseGravity(false);
        thing->AddComponent<Brick>()->isFalled = c.fallen;
    }
    GameController::State = c.state;
    Frames(1);
    ASSERT_GT(player->_rigids.size(), 10u);
    ExpectAlive(player);
    Press({0.5f, 0.5f});
    int frames = 0;
    // Ends on the very frame he dies, so his position below is still the one the knock-back came
    // from. Survivors use up all 30 frames.
    while (!player->isDead && frames < 30) {
        Frames(1);
        ++frames;
    }
    if (!c.dies) {
        ExpectAlive(player);
        // The box ends at z 4.5, so a z above 6 means he passed it and did not just stop in front.
        EXPECT_GT(player->transform()->position().z, 6) << "ran on through it";
        EXPECT_EQ(GameController::State, c.state);
        EXPECT_TRUE(haptics.names().empty());
        return;
    }
    ASSERT_TRUE(player->isDead);
    // The push points from the thing to the runner and grows with the distance between their
    // origins: with him at (0, 0, 3) and the thing at (0.5, 1, 4) it would be (-1.25, -2.5, -2.5).
    const Vector3 vel = (player->transform()->position() - thing->transform()->position()) * 2.5f;
    EXPECT_FALSE(player->capsuleCollider->enabled());
    EXPECT_FALSE(player->anim->enabled());
    for (const RigidComponent& part : player->_rigids) {
        const std::string& bone = part.RigidBody->gameObject()->name();
        EXPECT_FALSE(part.RigidBody->isKinematic()) << bone;
        ASSERT_NE(part.BoneCollider(), nullptr) << bone;
        EXPECT_FALSE(part.BoneCollider()->isTrigger()) << bone;
        EXPECT_EQ(part.RigidBody->velocity(), vel) << bone << ": every bone the same knock-back";
    }
    EXPECT_LT(vel.z, 0) << "thrown back from what he hit";
    const bool playing = c.state == PLAYING;
    // Only a death during play ends the game. At the finish the body still goes limp, but the
    // state stays LEVELEND and there is no buzz.
    EXPECT_EQ(GameController::State, playing ? GAMEOVER : c.state);
    EXPECT_EQ(haptics.names().size(), playing ? 1u : 0u) << "the game-over buzz";
    const Vector3 hips = player->transform()->Find("Hips")->position();
    Frames(30);
    EXPECT_NE(player->transform()->Find("Hips")->position(), hips) << "physics moves the body now";
}

// The tag decides together with the brick's flag: a fallen brick keeps its "Brick" tag and yet
// lets him through, while a standing one kills him.
INSTANTIATE_TEST_SUITE_P(Player, RagdollDeath,
                         ::testing::Values(DeathCase{"Obstacle", "Obstacle", false, false, PLAYING, true},
                                           DeathCase{"StandingBrick", "Brick", true, false, PLAYING, true},
                                           DeathCase{"FallenBrick", "Brick", true, true, PLAYING, false},
                                           DeathCase{"Untagged", "Untagged", false, false, PLAYING, false},
                                           DeathCase{"ObstacleAtTheFinish", "Obstacle", false, false, LEVELEND, true}),
                         test::CaseNames{});

class RagdollSecondDeath : public test::PlayerStage {};

TEST_F(RagdollSecondDeath, TakesTheNewVelocityWithoutRestartingTheEasingOrTheGameOver) {
    Player* player = RiggedPlayer();
    Frames(1);
    player->Dead({0, 3, 0});
    // Six frames are 0.1 s, a third of the easing, so the second death arrives while the joints
    // are still closing.
    Frames(6);
    CharacterJoint* knee = player->transform()->Find("Hips/LeftUpperLeg/LeftLowerLeg")->gameObject()->GetComponent<CharacterJoint>();
    ASSERT_NE(knee, nullptr);
    const float easing = knee->highTwistLimit().limit;
    // The limit must already have left 177, or a restart would look the same as carrying on.
    ASSERT_LT(easing, 177);
    player->Dead({1, 0, -2});
    // A restarted easing would put the limit back at 177, above the value noted before the second
    // death.
    EXPECT_LE(knee->highTwistLimit().limit, easing);
    // The new velocity replaces the old one; added to it, the upward push of 3 from the first
    // death would still show.
    for (const RigidComponent& part : player->_rigids) EXPECT_EQ(part.RigidBody->velocity(), Vector3(1, 0, -2));
    EXPECT_EQ(GameController::State, GAMEOVER);
    // One entry for two deaths, so the game-over path ran for the first of them alone.
    EXPECT_THAT(haptics.names(), ElementsAre("medium impact"));
}

}  // namespace

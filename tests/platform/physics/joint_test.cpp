// Character joints: twist and swing limits hold, and limits, anchors and anchoring changed
// during play move the bodies as they should.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "platform/core/routine.h"
#include "support/case_names.h"

namespace {

using platform::CharacterJoint;
using platform::GameObject;
using platform::Quaternion;
using platform::Rigidbody;
using platform::SoftJointLimit;
using platform::Vector3;

// Angles of a joint's body relative to its connected body (or the world), measured from the
// pose in which the joint was made: twist about the joint's axis (x of its frame) and swing
// about y and z of its frame, in degrees.
struct JointAngles {
    float twist, swingY, swingZ;
};

class JointGauge {
public:
    explicit JointGauge(const CharacterJoint& joint) : joint_(joint), rest_(Relative()) {}

    JointAngles Now() const {
        const Quaternion q = glm::inverse(rest_) * Relative();  // in the body's own frame
        const Quaternion frame = Frame();
        const Quaternion local = glm::inverse(frame) * q * frame;
        const Quaternion twist = glm::normalize(Quaternion(local.w, local.x, 0, 0));
        const Quaternion swing = local * glm::inverse(twist);
        const auto degrees = [](float sinHalf, float w) { return 2 * std::atan2(sinHalf, w) * platform::kRad2Deg; };
        const float sign = twist.w < 0 ? -1.f : 1.f;
        const float swingSign = swing.w < 0 ? -1.f : 1.f;
        return {degrees(sign * twist.x, sign * twist.w), degrees(swingSign * swing.y, swingSign * swing.w),
                degrees(swingSign * swing.z, swingSign * swing.w)};
    }

private:
    Quaternion Relative() const {
        const Rigidbody* other = joint_.connectedBody();
        const Quaternion connected = other ? other->transform()->rotation() : platform::IdentityRotation();
        return glm::inverse(connected) * joint_.transform()->rotation();
    }
    Quaternion Frame() const {
        const Vector3 x = glm::normalize(joint_.axis());
        const Vector3 y = glm::normalize(joint_.swingAxis() - x * glm::dot(joint_.swingAxis(), x));
        return glm::quat_cast(glm::mat3(x, y, glm::cross(x, y)));
    }

    const CharacterJoint& joint_;
    Quaternion rest_;
};

class PhysicsJoints : public test::PhysicsTest {
protected:
    // A 1 x 0.2 x 0.2 bar hanging by its left end from a point in the world.
    CharacterJoint* HangingBar(const Vector3& at) {
        GameObject* bar = Object("bar", at + Vector3(0.5f, 0, 0));
        Box(bar, {1, 0.2f, 0.2f});
        Body(bar, /*kinematic=*/false);
        auto* joint = bar->AddComponent<CharacterJoint>();
        joint->SetAnchor({-0.5f, 0, 0});
        return joint;
    }
    static void SetLimits(CharacterJoint* joint, float low, float high, float swing1, float swing2) {
        joint->SetLowTwistLimit({low, 0, 0});
        joint->SetHighTwistLimit({high, 0, 0});
        joint->SetSwing1Limit({swing1, 0, 0});
        joint->SetSwing2Limit({swing2, 0, 0});
    }
};

struct SpinCase {
    const char* name;
    Vector3 spin;  // degrees per second, world axes (the joint's frame is the world's here)
    float JointAngles::*angle;
    float bound;  // the limit the angle must reach and not pass (signed)
};

class PhysicsJointLimits : public PhysicsJoints, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(PhysicsJointLimits, SpinStopsAtTheLimitOfItsAxis) {
    platform::Physics::SetGravity({0, 0, 0});
    CharacterJoint* joint = HangingBar({0, 0, 0});
    joint->SetAxis({1, 0, 0});
    joint->SetSwingAxis({0, 1, 0});
    SetLimits(joint, -10, 60, 20, 45);
    const JointGauge gauge(*joint);
    Steps(1);
    joint->GetComponent<Rigidbody>()->SetAngularVelocity(GetParam().spin);
    float furthest = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        const float angle = gauge.Now().*(GetParam().angle);
        if (angle * GetParam().bound > furthest * GetParam().bound) furthest = angle;
    }
    const float bound = GetParam().bound;
    EXPECT_NEAR(furthest, bound, 4.0f) << "reaches its limit and stops there, give or take a step's turn";
    const Vector3 anchor = joint->transform()->TransformPoint(joint->anchor());
    EXPECT_LT(glm::length(anchor), 0.02f) << "the bar stays on its pivot";
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsJointLimits,
                         ::testing::Values(SpinCase{"HighTwist", {200, 0, 0}, &JointAngles::twist, 60},
                                           SpinCase{"LowTwist", {-200, 0, 0}, &JointAngles::twist, -10},
                                           SpinCase{"Swing1", {0, 200, 0}, &JointAngles::swingY, 20},
                                           SpinCase{"Swing1Back", {0, -200, 0}, &JointAngles::swingY, -20},
                                           SpinCase{"Swing2", {0, 0, 200}, &JointAngles::swingZ, 45},
                                           SpinCase{"Swing2Back", {0, 0, -200}, &JointAngles::swingZ, -45}),
                         test::CaseNames{});

// A small ragdoll: hips with a spine, a head on the spine and two legs, dropped with a push.
// As in a rigged character, each bone's origin is its joint and its collider reaches out
// from there.
class PhysicsRagdoll : public PhysicsJoints {
protected:
    struct Part {
        GameObject* object;
        CharacterJoint* joint;
    };

    void SetUp() override {
        PhysicsJoints::SetUp();
        GameObject* ground = Object("ground", {0, -0.5f, 0});
        Box(ground, {20, 1, 20});
        root = Object("character", {0, 3, 0});
        hips = Limb("hips", root->transform(), {0, 3, 0}, {0.4f, 0.3f, 0.3f}, 0, nullptr);
        GameObject* spine = Limb("spine", hips->transform(), {0, 3.15f, 0}, {0.35f, 0.6f, 0.25f}, 0.3f, hips);
        Limb("head", spine->transform(), {0, 3.75f, 0}, {0.25f, 0.25f, 0.25f}, 0.125f, spine);
        Limb("legL", hips->transform(), {-0.15f, 2.85f, 0}, {0.15f, 0.9f, 0.15f}, -0.45f, hips);
        Limb("legR", hips->transform(), {0.15f, 2.85f, 0}, {0.15f, 0.9f, 0.15f}, -0.45f, hips);
    }

    // A bone at `joint` with its body, and its collider `reach` along y from there; jointed
    // to `parent` unless that is null.
    GameObject* Limb(const std::string& name, platform::Transform* under, const Vector3& joint, const Vector3& size,
                     float reach, GameObject* parent) {
        GameObject* bone = Object(name, joint, under);
        Box(bone, size)->SetCenter({0, reach, 0});
        Body(bone, /*kinematic=*/false, 2);
        if (parent) {
            auto* character = bone->AddComponent<CharacterJoint>();
            character->SetConnectedBody(parent->GetComponent<Rigidbody>());
            character->SetAxis({0, 1, 0});  // twist along the bone
            character->SetSwingAxis({1, 0, 0});
            SetLimits(character, -20, 30, 25, 15);
            parts.push_back({bone, character});
        }
        return bone;
    }

    GameObject* root = nullptr;
    GameObject* hips = nullptr;
    std::vector<Part> parts;
};

TEST_F(PhysicsRagdoll, FallsAndKeepsEveryJointWithinItsLimits) {
    std::vector<JointGauge> gauges;
    for (const Part& part : parts) gauges.emplace_back(*part.joint);
    for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>()) body->SetVelocity({2, 0, 3});
    const float startY = hips->transform()->position().y;
    float worstTwist = 0, worstSwing = 0, worstGap = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        for (size_t p = 0; p < parts.size(); ++p) {
            const JointAngles a = gauges[p].Now();
            worstTwist = std::max({worstTwist, -20 - a.twist, a.twist - 30});
            worstSwing = std::max({worstSwing, std::abs(a.swingY) - 25, std::abs(a.swingZ) - 15});
            const CharacterJoint& joint = *parts[p].joint;
            const Vector3 mine = joint.transform()->TransformPoint(joint.anchor());
            const Vector3 theirs = joint.connectedBody()->transform()->TransformPoint(joint.connectedAnchor());
            worstGap = std::max(worstGap, glm::distance(mine, theirs));
        }
    }
    EXPECT_LT(hips->transform()->position().y, startY - 1) << "it fell";
    EXPECT_GT(hips->transform()->position().y, 0) << "onto the ground, not through it";
    EXPECT_GT(hips->transform()->position().z, 0.5f) << "carried along by the push";
    // Limits are corrected over a few steps, not at once: a landing that drives a bone into its
    // swing and twist limits together pushes it a few degrees past for a step or two.
    EXPECT_LT(worstTwist, 8) << "degrees past a twist limit";
    EXPECT_LT(worstSwing, 8) << "degrees past a swing limit";
    EXPECT_LT(worstGap, 0.05f) << "each bone stays on its socket";
}

// The death of a character: bones at rest follow the animation as kinematic triggers; when
// set free, each joint first holds its bone where it is, with its limits wide open, then eases
// anchor and limits back to their configured values, then anchors itself again.
class Easer : public platform::Component {
public:
    platform::Routine Ease(CharacterJoint* joint, Vector3 restAnchor) {
        if (!joint->autoConfigureConnectedAnchor()) co_return;
        const SoftJointLimit saved[4] = {joint->highTwistLimit(), joint->lowTwistLimit(), joint->swing1Limit(),
                                         joint->swing2Limit()};
        Rigidbody* other = joint->connectedBody();
        const Vector3 start = other->transform()->InverseTransformDirection(joint->transform()->position() -
                                                                            other->transform()->position()) /
                              other->transform()->lossyScale();
        joint->SetAutoConfigureConnectedAnchor(false);
        for (float t = 0; t < 1; t += platform::Engine::Current().time().deltaTime() / 0.3f) {
            joint->SetConnectedAnchor(start + (restAnchor - start) * t);
            joint->SetHighTwistLimit({177 + (saved[0].limit - 177) * t, 0, 0});
            joint->SetLowTwistLimit({-177 + (saved[1].limit + 177) * t, 0, 0});
            joint->SetSwing1Limit({177 + (saved[2].limit - 177) * t, 0, 0});
            joint->SetSwing2Limit({177 + (saved[3].limit - 177) * t, 0, 0});
            co_await platform::NextFrame();
        }
        joint->SetConnectedAnchor(restAnchor);
        co_await platform::NextFixedStep();
        joint->SetAutoConfigureConnectedAnchor(true);
        joint->SetHighTwistLimit(saved[0]);
        joint->SetLowTwistLimit(saved[1]);
        joint->SetSwing1Limit(saved[2]);
        joint->SetSwing2Limit(saved[3]);
    }
};

TEST_F(PhysicsRagdoll, FreedFromABentPoseEasesBackWithinLimitsWithoutAJump) {
    std::vector<JointGauge> gauges;
    std::vector<Vector3> restAnchors;
    for (const Part& part : parts) {
        gauges.emplace_back(*part.joint);
        restAnchors.push_back(part.joint->connectedAnchor());
    }
    for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>()) {
        body->SetKinematic(true);
        body->GetComponent<platform::Collider>()->SetTrigger(true);
    }
    Steps(2);
    // The animation swings the legs forward past their swing limit.
    for (const char* leg : {"legL", "legR"}) hips->transform()->Find(leg)->SetLocalRotation(platform::Euler(-40, 0, 0));
    Steps(2);

    const auto middleOf = [](const Part& part) { return part.object->GetComponent<platform::Collider>()->bounds().center; };
    std::vector<Vector3> before;
    auto* easer = root->AddComponent<Easer>();
    // Measured from the hips, which fall freely, so only what the joints do shows.
    const auto fromHips = [&](const Part& part) { return middleOf(part) - hips->transform()->position(); };
    for (const Part& part : parts) before.push_back(fromHips(part));
    for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>()) {
        body->GetComponent<platform::Collider>()->SetTrigger(false);
        body->SetKinematic(false);
    }
    for (size_t p = 0; p < parts.size(); ++p) easer->StartCoroutine(easer->Ease(parts[p].joint, restAnchors[p]));
    Steps(5);
    for (size_t p = 0; p < parts.size(); ++p) {
        EXPECT_LT(glm::distance(fromHips(parts[p]), before[p]), 0.02f)
            << parts[p].object->name() << " is held where the animation left it";
    }

    Steps(100);
    for (size_t p = 0; p < parts.size(); ++p) {
        const CharacterJoint& joint = *parts[p].joint;
        EXPECT_TRUE(joint.autoConfigureConnectedAnchor());
        EXPECT_EQ(joint.swing1Limit().limit, 25);
        const JointAngles a = gauges[p].Now();
        EXPECT_LT(std::abs(a.swingY), 25 + 3) << joint.gameObject()->name();
        EXPECT_LT(std::abs(a.swingZ), 15 + 3) << joint.gameObject()->name();
        EXPECT_LT(glm::distance(joint.connectedAnchor(), restAnchors[p]), 0.05f)
            << joint.gameObject()->name() << " anchors itself again where it was eased to";
    }
}

TEST_F(PhysicsJoints, LimitsNarrowedDuringPlayPushTheBodyBack) {
    platform::Physics::SetGravity({0, 0, 0});
    CharacterJoint* joint = HangingBar({0, 5, 0});
    SetLimits(joint, -170, 170, 170, 170);
    const JointGauge gauge(*joint);
    Steps(1);
    auto* body = joint->GetComponent<Rigidbody>();
    body->SetAngularVelocity({0, 0, 400});  // the pivot takes three quarters of it
    for (int i = 0; i < 60 && gauge.Now().swingZ < 70; ++i) Steps(1);
    body->SetAngularVelocity({0, 0, 0});
    Steps(1);
    ASSERT_GT(gauge.Now().swingZ, 60);
    joint->SetSwing2Limit({20, 0, 0});
    Steps(50);
    EXPECT_NEAR(gauge.Now().swingZ, 20, 4) << "pushed back to the new limit";
}

TEST_F(PhysicsJoints, ConnectedAnchorMovedDuringPlayCarriesTheBody) {
    platform::Physics::SetGravity({0, 0, 0});
    CharacterJoint* joint = HangingBar({0, 5, 0});
    Steps(1);
    EXPECT_NEAR(glm::distance(joint->connectedAnchor(), Vector3(0, 5, 0)), 0, 1e-4f)
        << "derived from the pose: a world point, with no connected body";
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor({1, 5, 0});
    Steps(60);
    const Vector3 pivot = joint->transform()->TransformPoint(joint->anchor());
    EXPECT_LT(glm::distance(pivot, Vector3(1, 5, 0)), 0.02f);

    // Switched back on, the anchor is taken from where the body now is: nothing jumps.
    joint->transform()->Translate({0, 1, 0});
    joint->SetAutoConfigureConnectedAnchor(true);
    const Vector3 before = joint->transform()->position();
    Steps(20);
    EXPECT_LT(glm::distance(joint->connectedAnchor(), Vector3(1, 6, 0)), 0.05f);
    EXPECT_LT(glm::distance(joint->transform()->position(), before), 0.05f);
}

}  // namespace

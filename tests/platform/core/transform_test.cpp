// World poses through parents, re-parenting and the axis conventions.
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/expect_near.h"

#include "platform/core/math.h"
#include "support/engine_fixture.h"

namespace {

using platform::Euler;
using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

using test::ExpectNear;

// The same rotation, whichever sign the quaternion carries.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f); }

// The yaw of 30 degrees has an unequal sine and cosine, 0.5 and about 0.866, so an x and z that
// were swapped would fail here, while 45 degrees would let them through. The pitch case then fixes
// the sign of y: a positive pitch takes forward to y = -0.5.
TEST(Conventions, YawFacesSinCosAndPitchTipsForwardDown) {
    const float yaw = 30.0f;
    ExpectNear(Euler(0, yaw, 0) * Vector3(0, 0, 1),
               {std::sin(yaw * platform::kDeg2Rad), 0, std::cos(yaw * platform::kDeg2Rad)});
    ExpectNear(Euler(30, 0, 0) * Vector3(0, 0, 1), {0, -0.5f, std::cos(30 * platform::kDeg2Rad)});
    ExpectNear(Euler(0, 90, 0) * Vector3(1, 0, 0), {0, 0, -1});  // right turns to -z when facing +x
}

// The round trip compares rotations and not angles, because many angle triples describe one
// rotation: a pitch of 350 may well come back as -10. The pitch of 89 sits close to 90, where yaw
// and roll turn about the same axis and the conversion back to angles is least stable.
TEST(Conventions, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 180, 5}, {45, 270, 300}, {89, 10, 0}};
    for (const Vector3& degrees : cases) {
        ExpectSameRotation(Euler(platform::ToEuler(Euler(degrees))), Euler(degrees));
    }
}

// The direction {1, 1, 1} is not of unit length, so the input need not be normalised, but the
// expected vector must be. The last two directions are vertical, where a cross product with a
// vertical up vector would be zero. Just the forward axis is checked; the roll about it is left
// open.
TEST(Conventions, LookRotationTurnsForwardOntoTheDirection) {
    const Vector3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& direction : directions) {
        ExpectNear(platform::LookRotation(direction) * Vector3(0, 0, 1), glm::normalize(direction));
    }
}

struct ParentCase {
    const char* name;
    Vector3 parentPosition;
    Vector3 parentDegrees;
    Vector3 parentScale;
    // A rotated child under a non-uniformly scaled parent would be skewed, which no
    // position/rotation/scale can hold; such cases keep the child square to the parent.
    Vector3 childDegrees;
};

// Taking the parameter through WithParamInterface lets one fixture on top of EngineTest serve both
// TEST_P and TEST_F. GetParam() may be called only in the TEST_P bodies, as the TEST_F ones have
// no parameter.
class Reparenting : public test::EngineTest, public ::testing::WithParamInterface<ParentCase> {};

// The child starts without a parent, so the local values set here are also its world pose. It is
// then attached and detached, and the world pose must survive both steps.
TEST_P(Reparenting, KeepingTheWorldPoseLeavesPositionRotationAndScaleInPlace) {
    const ParentCase& c = GetParam();
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition(c.parentPosition);
    parent->transform()->SetLocalRotation(Euler(c.parentDegrees));
    parent->transform()->SetLocalScale(c.parentScale);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetLocalPosition({1, 2, 3});
    child->transform()->SetLocalRotation(Euler(c.childDegrees));
    child->transform()->SetLocalScale({2, 2, 2});
    // These are copies taken before the first SetParent, so they still hold the old pose when the
    // child's own values have been rewritten.
    const Vector3 position = child->transform()->position();
    const Quaternion rotation = child->transform()->rotation();
    const Vector3 scale = child->transform()->lossyScale();

    // Passing true keeps the world pose, so the local pose has to change. In NonUniformAxisAligned
    // the parent sits at (0, 1, 0) with scale (2, 0.5, 4), so the child at (1, 2, 3) gets the
    // local position (0.5, 2, 0.75). Its quarter turn lays its x axis along the parent's z, so its
    // local scale becomes (0.5, 4, 1).
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), position);
    ExpectSameRotation(child->transform()->rotation(), rotation);
    ExpectNear(child->transform()->lossyScale(), scale, 1e-3f);

    // With no parent the local pose is the world pose again, so the local getters must give back
    // what was set at the start. An error made while attaching would show up here too.
    child->transform()->SetParent(nullptr, true);
    ExpectNear(child->transform()->localPosition(), position);
    ExpectNear(child->transform()->localScale(), {2, 2, 2}, 1e-3f);
}

// The cases add one difficulty at a time: no change, a turn with an offset, a turn on three axes
// with uniform scale, and last a non-uniform scale. That last one turns the child by exactly 90
// degrees, which keeps its axes along the parent's.
INSTANTIATE_TEST_SUITE_P(Parents, Reparenting,
                         ::testing::Values(ParentCase{"Identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 20, 30}},
                                           ParentCase{"Rotated", {5, -10, 113.7f}, {0, 90, 0}, {1, 1, 1}, {10, 20, 30}},
                                           ParentCase{"RotatedAndScaled", {1, 2, 3}, {30, 45, 60}, {3, 3, 3}, {10, 20, 30}},
                                           ParentCase{"NonUniformAxisAligned", {0, 1, 0}, {0, 0, 0}, {2, 0.5f, 4},
                                                      {0, 90, 0}}),
                         test::CaseNames{});

// Passing false keeps the local position (0, 0, 1) and lets the world position change. The
// parent's yaw of 90 turns that offset into (1, 0, 0), and adding the parent's (0, 0, 10) gives
// (1, 0, 10).
TEST_F(Reparenting, KeepingTheLocalPoseMovesTheObjectWithItsNewParent) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({0, 0, 10});
    parent->transform()->SetLocalRotation(Euler(0, 90, 0));
    GameObject* child = GameObject::Create("child");
    child->transform()->SetLocalPosition({0, 0, 1});
    child->transform()->SetParent(parent->transform(), false);
    ExpectNear(child->transform()->position(), {1, 0, 10});
}

TEST_F(Reparenting, MovingAParentMovesCachedChildWorldPoses) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    GameObject* grandchild = GameObject::Create("grandchild");
    child->transform()->SetParent(parent->transform());
    grandchild->transform()->SetParent(child->transform());
    grandchild->transform()->SetLocalPosition({0, 1, 0});
    ExpectNear(grandchild->transform()->position(), {0, 1, 0});  // caches the world pose
    // Both ancestors change after the grandchild's world pose was read, so a stale cache would
    // still answer (0, 1, 0). The child's roll of 90 turns the offset (0, 1, 0) into (-1, 0, 0),
    // and the parent adds 5 on x, which gives (4, 0, 0).
    parent->transform()->SetPosition({5, 0, 0});
    child->transform()->SetLocalRotation(Euler(0, 0, 90));
    ExpectNear(grandchild->transform()->position(), {4, 0, 0});
    // Setting a world position must go back through the ancestors. The origin lies at (-5, 0, 0)
    // from the child, and undoing the roll of 90 makes that (0, 5, 0).
    grandchild->transform()->SetPosition({0, 0, 0});
    ExpectNear(grandchild->transform()->localPosition(), {0, 5, 0});
}

// The world matrix, worked out as the full products of translation, rotation and scale down
// the chain, must come out equal entry for entry, not merely near: poses feed physics and play.
struct Pose {
    Vector3 position;
    Vector3 degrees;
    Vector3 scale;
};

// glm::scale multiplies on the right, so this is translation * rotation * scale, and a point is
// scaled first and moved last. The result is compared exactly, so even a regrouping of these
// products could change the last bits and fail the test.
platform::Matrix4 FullProduct(const platform::Transform& t) {
    const platform::Matrix4 identity(1.0f);
    return glm::scale(glm::translate(identity, t.localPosition()) * glm::mat4_cast(t.localRotation()), t.localScale());
}

class WorldMatrix : public test::EngineTest {};

TEST_F(WorldMatrix, EqualsTheFullProductThroughTheHierarchy) {
    // Each row is one chain from root to leaf. The first keeps to plain values, the second mixes
    // turns on all axes with fractional scales, and the third adds large offsets, mirroring
    // through negative scales and negative zeros.
    const Pose chains[][3] = {
        {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}}},
        {{{5, -10, 113.7f}, {10, 20, 30}, {3, 3, 3}}, {{-0.25f, 1e-3f, 7}, {45, 270, 300}, {0.5f, 0.5f, 0.5f}},
         {{0, 1.5f, -2}, {89, 10, 0}, {1, 2, 1}}},
        {{{1e4f, -3e3f, 250}, {0, 180, 0}, {-1, 1, 1}}, {{0.1f, 0.2f, 0.3f}, {350, 180, 5}, {2, 0.5f, 4}},
         {{-0.0f, 0, -0.0f}, {33, -47, 12}, {1, 1, -2}}},
    };
    for (const auto& chain : chains) {
        GameObject* objects[3];
        platform::Matrix4 expected(1.0f);
        for (int level = 0; level < 3; ++level) {
            objects[level] = GameObject::Create("link");
            if (level > 0) objects[level]->transform()->SetParent(objects[level - 1]->transform(), false);
            objects[level]->transform()->SetLocalPosition(chain[level].position);
            objects[level]->transform()->SetLocalRotation(Euler(chain[level].degrees));
            objects[level]->transform()->SetLocalScale(chain[level].scale);
            // The product grows from the root down, parent first. Float matrix products are not
            // associative, so the grouping ((root * child) * grandchild) is part of what the exact
            // comparison pins down.
            expected = expected * FullProduct(*objects[level]->transform());
            const platform::Matrix4& world = objects[level]->transform()->localToWorldMatrix();
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row) {
                    // glm matrices are indexed by column first, so world[3][0] is the x of the
                    // translation. EXPECT_EQ treats 0 and -0 as equal.
                    EXPECT_EQ(world[column][row], expected[column][row]) << "level " << level << " [" << column << "][" << row << "]";
                }
            }
        }
    }
}

// Writing the pose a transform already holds, as an animation holding a key does every frame,
// must not count as a move; any other value, down to a zero's sign, must.
TEST_F(WorldMatrix, ItsVersionMovesOnlyWhenThePoseChanges) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    platform::Transform* p = parent->transform();
    platform::Transform* c = child->transform();
    p->SetLocalPose({1, 2, 3}, Euler(10, 20, 30));
    c->SetLocalPose({0, 1, 0}, Euler(0, 45, 0));
    c->SetLocalScale({2, 2, 2});
    const Quaternion held = Euler(10, 20, 30);
    struct Case {
        const char* what;
        std::function<void()> write;
        bool moves;
    };
    // The cases run in order on the same two transforms and their writes add up, so a new row must
    // allow for what the earlier ones left. Doubling a quaternion is exact in binary floating
    // point, so normalising can give back the very same components. The last row writes -0.0 over
    // 0, which == would call equal.
    const Case cases[] = {
        {"same position", [&] { p->SetLocalPosition({1, 2, 3}); }, false},
        {"same rotation", [&] { p->SetLocalRotation(held); }, false},
        {"same rotation, unnormalised", [&] { p->SetLocalRotation(held * 2.0f); }, false},
        {"same pose", [&] { p->SetLocalPose({1, 2, 3}, held); }, false},
        {"same scale on the child", [&] { c->SetLocalScale({2, 2, 2}); }, false},
        {"parent moved", [&] { p->SetLocalPosition({1, 2, 4}); }, true},
        {"parent turned", [&] { p->SetLocalRotation(Euler(10, 21, 30)); }, true},
        {"child scaled", [&] { c->SetLocalScale({2, 2, 3}); }, true},
        {"zero's sign", [&] { c->SetLocalPosition({-0.0f, 1, 0}); }, true},
    };
    for (const Case& k : cases) {
        // The version is read on the child even when the parent is written, so a parent's change
        // has to reach its descendants. Only a difference is checked, not by how much the number
        // grows.
        const uint32_t before = c->worldVersion();
        const Vector3 where = c->position();
        k.write();
        EXPECT_EQ(c->worldVersion() != before, k.moves) << k.what;
        if (!k.moves) ExpectNear(c->position(), where);
    }
}

// Accepting this link would close a loop, and a walk up the parents would never end. With NDEBUG
// the call must leave the parent as it was, which is null; without it the process must die.
// EXPECT_DEATH makes the call in a child process, and its empty pattern accepts whatever is
// printed.
TEST_F(Reparenting, ParentingUnderADescendantIsRefused) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
#ifdef NDEBUG
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
#else
    EXPECT_DEATH(parent->transform()->SetParent(child->transform()), "");
#endif
}

}  // namespace

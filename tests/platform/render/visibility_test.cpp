// Renderers tell their objects when no camera sees them any more; this runs headless, with
// no backend, since the game deactivates dead enemies and fallen bricks through it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Counts the notices its object gets; optionally deactivates the object on the first.
class InvisibilityProbe final : public platform::Component {
public:
    int notices = 0;
    bool deactivate = false;
    void OnBecameInvisible() override {
        ++notices;
        if (deactivate) gameObject()->SetActive(false);
    }
};
REGISTER_COMPONENT(InvisibilityProbe);

class VisibilityTest : public test::EngineTest {
protected:
    void SetUp() override {
        GameObject* eye = GameObject::Create("Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        eye->AddComponent<platform::Camera>();  // at the origin, looking along +z
    }
    GameObject* Box(const Vector3& at) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition(at);
        box->AddComponent<platform::MeshRenderer>()->SetMesh(platform::FindPrimitiveMesh("box"));
        probe = box->AddComponent<InvisibilityProbe>();
        return box;
    }
    // A character whose one part, an arm, sits on a child object: the body behind the camera,
    // the arm in view.
    GameObject* Character(GameObject*& arm) {
        GameObject* body = GameObject::Create("Enemy");
        body->AddComponent<platform::SkinnedMeshRenderer>();
        probe = body->AddComponent<InvisibilityProbe>();
        arm = GameObject::Create("Arm");
        arm->transform()->SetParent(body->transform());
        // Added before the renderer is enabled again, so it joins the parts.
        body->SetActive(false);
        arm->AddComponent<platform::MeshPart>()->SetMesh(platform::FindPrimitiveMesh("box"));
        body->SetActive(true);
        body->transform()->SetPosition({0, 0, -10});
        arm->transform()->SetPosition({0, 0, 10});
        return body;
    }
    InvisibilityProbe* probe = nullptr;
};

TEST_F(VisibilityTest, FiresOnceWhenABoxLeavesTheViewAndNotWhileItIsSeen) {
    GameObject* box = Box({0, 0, 10});
    Frames(5);
    EXPECT_TRUE(box->GetComponent<platform::MeshRenderer>()->isVisible());
    EXPECT_EQ(probe->notices, 0) << "a visible box hears nothing";

    box->transform()->SetPosition({0, 0, -10});  // behind the camera
    Frames(1);
    EXPECT_EQ(probe->notices, 1);
    Frames(10);
    EXPECT_EQ(probe->notices, 1) << "staying out of view is not news";

    box->transform()->SetPosition({0, 0, 10});
    Frames(1);
    box->transform()->SetPosition({500, 0, 10});  // far to the side
    Frames(1);
    EXPECT_EQ(probe->notices, 2) << "seen again, then lost again";
}

TEST_F(VisibilityTest, ABoxStraddlingTheEdgeOfTheViewStillCountsAsSeen) {
    // The camera's half-angle across is atan(tan(30°) * 540 / 960) ≈ 18°; at depth 10 the
    // edge is 3.25 to the side, and a box there reaches half a unit over it.
    Box({3.6f, 0, 10});
    Frames(3);
    EXPECT_EQ(probe->notices, 0);
    EXPECT_TRUE(probe->GetComponent<platform::MeshRenderer>()->isVisible());
}

TEST_F(VisibilityTest, NeverSeenIsNeverLostAndAHandlerMayDeactivateItsObject) {
    Box({0, 0, -10});
    Frames(3);
    EXPECT_EQ(probe->notices, 0) << "a box born out of view was never visible";

    GameObject* box = Box({0, 0, 10});
    probe->deactivate = true;
    Frames(2);
    box->transform()->SetPosition({0, 0, -10});
    Frames(3);
    EXPECT_EQ(probe->notices, 1);
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(VisibilityTest, ACharacterIsSeenAsLongAsAnyOfItsPartsIs) {
    GameObject* arm = nullptr;
    GameObject* body = Character(arm);
    ASSERT_EQ(body->GetComponent<platform::SkinnedMeshRenderer>()->parts().size(), 1u);
    Frames(2);
    EXPECT_EQ(probe->notices, 0);
}

// A character's bounds, which decide what is seen, must equal those worked out through the
// full 4x4 products (part on bone, box through matrix) entry for entry, not merely be near:
// a notice a frame early or late changes play. Turned, scaled, mirrored and far-off parts.
TEST_F(VisibilityTest, ACharactersBoundsEqualThoseOfTheFullMatrixProducts) {
    struct PartPose {
        Vector3 bonePosition, boneDegrees, boneScale, center, degrees, size;
    };
    const PartPose poses[] = {
        {{0, 0.56f, 0}, {8, 0, 1.5f}, {1, 1, 1}, {0, 0.1f, 0}, {0, 0, 0}, {0.3f, 0.25f, 0.2f}},
        {{0.2f, -0.3f, 0.05f}, {33, -47, 12}, {1, 2, 1}, {0.01f, -0.2f, 0.3f}, {90, 0, 45}, {0.1f, 0.4f, 0.1f}},
        {{1e3f, -250, 113.7f}, {350, 180, 5}, {-1, 1, 1}, {-0.0f, 0, -0.0f}, {10, 20, 30}, {2, 0.5f, 4}},
    };
    // A shape whose box sits off its origin, as a generated one's may; it outlives the scene.
    static const platform::Mesh offCentre = [] {
        platform::Mesh mesh = *platform::FindPrimitiveMesh("capsule");
        mesh.bounds.center = {0.013f, -0.37f, 0.21f};
        return mesh;
    }();
    GameObject* body = GameObject::Create("Enemy");
    body->transform()->SetPosition({0.5f, -10, 30});
    body->transform()->SetRotation(platform::Euler(0, 200, 0));
    body->SetActive(false);
    auto* renderer = body->AddComponent<platform::SkinnedMeshRenderer>();
    std::vector<GameObject*> bones;
    for (const PartPose& pose : poses) {
        bones.push_back(GameObject::Create("Bone"));
        bones.back()->transform()->SetParent(bones.size() > 1 ? bones[bones.size() - 2]->transform() : body->transform(), false);
        bones.back()->transform()->SetLocalPosition(pose.bonePosition);
        bones.back()->transform()->SetLocalRotation(platform::Euler(pose.boneDegrees));
        bones.back()->transform()->SetLocalScale(pose.boneScale);
        auto* part = bones.back()->AddComponent<platform::MeshPart>();
        part->SetMesh(&offCentre);
        part->SetPlacement(pose.center, platform::Euler(pose.degrees), pose.size);
    }
    body->SetActive(true);

    platform::Bounds expected;
    for (size_t i = 0; i < bones.size(); ++i) {
        const auto* part = bones[i]->GetComponent<platform::MeshPart>();
        const platform::Matrix4 world = bones[i]->transform()->localToWorldMatrix() * part->LocalMatrix();
        const platform::Matrix4 absolute(glm::abs(world[0]), glm::abs(world[1]), glm::abs(world[2]), platform::Vector4(0, 0, 0, 1));
        platform::Bounds box;
        box.center = Vector3(world * platform::Vector4(part->mesh()->bounds.center, 1));
        box.extents = Vector3(absolute * platform::Vector4(part->mesh()->bounds.extents, 0));
        if (i == 0) {
            expected = box;
        } else {
            expected.Encapsulate(box);
        }
    }
    const platform::Bounds bounds = renderer->bounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(bounds.center[axis], expected.center[axis]) << "centre, axis " << axis;
        EXPECT_EQ(bounds.extents[axis], expected.extents[axis]) << "extents, axis " << axis;
    }
}

// Bounds are worked out again only when something they come from changed; each way of
// changing a character's parts must still be seen, after frames of standing still.
struct PartChange {
    const char* name;
    void (*apply)(GameObject* body, GameObject* arm);
};

class CharacterPartChange : public VisibilityTest, public ::testing::WithParamInterface<PartChange> {};

TEST_P(CharacterPartChange, TakesTheCharacterOutOfViewAfterFramesStandingStill) {
    GameObject* arm = nullptr;
    GameObject* body = Character(arm);
    Frames(5);
    ASSERT_TRUE(body->GetComponent<platform::SkinnedMeshRenderer>()->isVisible());
    GetParam().apply(body, arm);
    Frames(1);
    EXPECT_EQ(probe->notices, 1);
    EXPECT_FALSE(body->GetComponent<platform::SkinnedMeshRenderer>()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Visibility, CharacterPartChange,
    ::testing::Values(
        PartChange{"BodyMoved", [](GameObject* body, GameObject*) { body->transform()->SetPosition({0, 0, -30}); }},
        PartChange{"PartMovedOnItsBone",
                   [](GameObject*, GameObject* arm) { arm->transform()->SetLocalPosition({0, 0, 0}); }},
        PartChange{"PartPlacedElsewhereOnTheSameBone",
                   [](GameObject*, GameObject* arm) {
                       arm->GetComponent<platform::MeshPart>()->SetPlacement({0, 0, -20}, {1, 0, 0, 0}, {1, 1, 1});
                   }},
        PartChange{"PartHidden", [](GameObject*, GameObject* arm) { arm->SetActive(false); }}),
    test::CaseNames{});

TEST_F(VisibilityTest, AMeshSwappedOnAnUnmovedObjectIsSeenWhereItReaches) {
    GameObject* box = Box({0, 0, 10});
    box->transform()->SetLocalScale({30, 30, 30});
    Frames(3);
    box->transform()->SetPosition({0, 0, -20});  // the big box ends 5 behind the camera
    Frames(3);
    EXPECT_EQ(probe->notices, 1);
    // The plane is ten units across: at this scale it reaches far in front, its object unmoved.
    box->GetComponent<platform::MeshRenderer>()->SetMesh(platform::FindPrimitiveMesh("plane"));
    Frames(1);
    EXPECT_TRUE(box->GetComponent<platform::MeshRenderer>()->isVisible());
}

}  // namespace

// Renderers tell their objects when no camera sees them any more; this runs headless, with
// no backend, since the game deactivates dead enemies and fallen bricks through it.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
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
    GameObject* body = GameObject::Create("Enemy");
    body->AddComponent<platform::SkinnedMeshRenderer>();
    probe = body->AddComponent<InvisibilityProbe>();
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(body->transform());
    // Added before the renderer is enabled again, so it joins the parts.
    body->SetActive(false);
    arm->AddComponent<platform::MeshPart>()->SetMesh(platform::FindPrimitiveMesh("box"));
    body->SetActive(true);
    ASSERT_EQ(body->GetComponent<platform::SkinnedMeshRenderer>()->parts().size(), 1u);

    body->transform()->SetPosition({0, 0, -10});
    arm->transform()->SetPosition({0, 0, 10});  // the body behind the camera, the arm in view
    Frames(2);
    EXPECT_EQ(probe->notices, 0);
}

// Bounds are worked out again only when something they come from changed; each way of
// changing a character's parts must still be seen, after frames of standing still.
struct PartChange {
    const char* name;
    void (*apply)(GameObject* body, GameObject* arm);
};

class CharacterPartChange : public VisibilityTest, public ::testing::WithParamInterface<PartChange> {};

TEST_P(CharacterPartChange, TakesTheCharacterOutOfViewAfterFramesStandingStill) {
    GameObject* body = GameObject::Create("Enemy");
    body->AddComponent<platform::SkinnedMeshRenderer>();
    probe = body->AddComponent<InvisibilityProbe>();
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(body->transform());
    body->SetActive(false);
    arm->AddComponent<platform::MeshPart>()->SetMesh(platform::FindPrimitiveMesh("box"));
    body->SetActive(true);
    body->transform()->SetPosition({0, 0, -10});  // behind the camera, its arm reaching into view
    arm->transform()->SetLocalPosition({0, 0, 20});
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
    [](const auto& info) { return std::string(info.param.name); });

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

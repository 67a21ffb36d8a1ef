// A character's visibility may be settled by a box sure to hold it, without its exact bounds;
// what is seen and the notices given must be exactly those of the exact bounds alone, and the
// exact bounds must still come when asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "support/engine_fixture.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Writes each notice its object gets into the journal, with the frame it came in.
class NoticeRecorder final : public platform::Component {
public:
    int id = 0;
    int* frame = nullptr;
    void OnBecameInvisible() override { test::Journal::Add("lost " + std::to_string(id) + " at " + std::to_string(*frame)); }
};
REGISTER_COMPONENT(NoticeRecorder);

// A small rig: body (the renderer), hips, a spine with a head, and an arm; parts on the hips,
// the head and the hand, placed off their bones.
struct Rig {
    GameObject* body;
    std::vector<GameObject*> bones;  // hips, spine, head, arm, hand
    platform::SkinnedMeshRenderer* renderer;
};

GameObject* Bone(const char* name, GameObject* parent, const Vector3& at) {
    GameObject* bone = GameObject::Create(name);
    bone->transform()->SetParent(parent->transform(), false);
    bone->transform()->SetLocalPosition(at);
    return bone;
}

void AddPart(GameObject* bone, const char* mesh, const Vector3& center, const Vector3& size) {
    bone->AddComponent<platform::MeshPart>()->SetMesh(platform::FindPrimitiveMesh(mesh));
    bone->GetComponent<platform::MeshPart>()->SetPlacement(center, platform::Euler(10, 20, 30), size);
}

// Sets one bool field of a component, as a content file would.
class SetBoolField final : public platform::FieldVisitor {
public:
    SetBoolField(const char* name, bool value) : name_(name), value_(value) {}
    void Field(const char* name, void* value, const platform::FieldType&) override {
        if (std::string_view(name) == name_) *static_cast<bool*>(value) = value_;
    }

private:
    const char* name_;
    bool value_;
};

// A body, inactive until its bones are on, with the renderer and the notice recorder.
Rig StartRig(const char* name, int id, int* frame) {
    Rig rig;
    rig.body = GameObject::Create(name);
    rig.body->SetActive(false);
    rig.renderer = rig.body->AddComponent<platform::SkinnedMeshRenderer>();
    auto* recorder = rig.body->AddComponent<NoticeRecorder>();
    recorder->id = id;
    recorder->frame = frame;
    return rig;
}

Rig MakeRig(int id, int* frame) {
    Rig rig = StartRig("Enemy", id, frame);
    SetBoolField casts("castShadow", true);
    rig.renderer->Fields(casts);
    GameObject* hips = Bone("Hips", rig.body, {0, 1, 0});
    GameObject* spine = Bone("Spine", hips, {0, 0.3f, 0});
    GameObject* head = Bone("Head", spine, {0, 0.5f, 0.1f});
    GameObject* arm = Bone("Arm", spine, {0.25f, 0.4f, 0});
    GameObject* hand = Bone("Hand", arm, {0.5f, 0, 0});
    hand->transform()->SetLocalScale({1.5f, 0.8f, 1});
    AddPart(hips, "capsule", {0, 0.1f, 0}, {0.4f, 0.3f, 0.3f});
    AddPart(head, "sphere", {0, 0.15f, 0.05f}, {0.3f, 0.3f, 0.3f});
    AddPart(hand, "box", {0.2f, 0, 0}, {0.6f, 0.15f, 0.15f});
    rig.bones = {hips, spine, head, arm, hand};
    rig.body->SetActive(true);
    return rig;
}

// A character that is one flat box on its hips.
Rig MakeSlab(int id, int* frame) {
    Rig rig = StartRig("Slab", id, frame);
    GameObject* hips = Bone("Hips", rig.body, {0, 0, 0});
    hips->AddComponent<platform::MeshPart>()->SetMesh(platform::FindPrimitiveMesh("box"));
    hips->GetComponent<platform::MeshPart>()->SetPlacement({0, 0, 0}, platform::Quaternion(1, 0, 0, 0), {1, 0.05f, 1});
    rig.bones = {hips};
    rig.body->SetActive(true);
    return rig;
}

// The same scripted play, frame for frame: characters pacing across the edges of two views,
// bones turning, the hips bobbing, now and then a bone knocked metres off its place (as a ragdoll's
// are), a body scaled, a hand hidden and shown again.
void Pose(const std::vector<Rig>& rigs, int frame) {
    for (size_t i = 0; i < rigs.size(); ++i) {
        const Rig& rig = rigs[i];
        const float t = static_cast<float>(frame) * 0.05f + static_cast<float>(i) * 0.7f;
        const float depth = 4 + 3 * static_cast<float>(i);
        rig.body->transform()->SetPosition({depth * 0.6f * std::sin(t), -1.0f + 0.3f * std::cos(1.3f * t), depth * std::cos(0.4f * t)});
        rig.body->transform()->SetRotation(platform::Euler(0, 40 * t, 0));
        rig.bones[0]->transform()->SetLocalPosition({0.1f * std::sin(3 * t), 1 + 0.1f * std::cos(2 * t), 0});
        for (size_t b = 1; b < rig.bones.size(); ++b) {
            const float k = static_cast<float>(b);
            rig.bones[b]->transform()->SetLocalRotation(platform::Euler(70 * std::sin(t * k), 90 * std::cos(t + k), 50 * std::sin(2 * t - k)));
        }
        if ((frame + static_cast<int>(i)) % 37 == 0) rig.bones[3]->transform()->SetLocalPosition({0.25f + 3 * std::sin(t), 0.4f, 2 * std::cos(t)});
        if ((frame + static_cast<int>(i)) % 53 == 0) rig.body->transform()->SetLocalScale(Vector3(1 + 0.5f * std::sin(t)));
        rig.bones[4]->SetActive((frame / 29 + static_cast<int>(i)) % 3 != 0);
    }
}

constexpr float kFloorTop = -2;

// Every figure of the frame's shadows, to the bit.
std::string ShadowsOf(const platform::DrawList& frame) {
    std::string text;
    char figure[32];
    for (const platform::ShadowBlob& blob : frame.shadows) {
        for (const Vector3* v : {&blob.center, &blob.across, &blob.along}) {
            for (int axis = 0; axis < 3; ++axis) {
                std::snprintf(figure, sizeof figure, "%a ", static_cast<double>((*v)[axis]));
                text += figure;
            }
        }
        std::snprintf(figure, sizeof figure, "%a %d; ", static_cast<double>(blob.alpha), blob.box ? 1 : 0);
        text += figure;
    }
    return text;
}

struct Played {
    std::vector<std::string> seen;  // per frame, which characters were visible
    std::vector<std::string> shadows;  // per frame, when frames are drawn
    int shadowsOnHiddenCharacters = 0;  // on characters out of every view
    std::vector<std::string> notices;
    std::vector<platform::Bounds> finalBounds;
};

class ContainingBoundsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::Journal::Clear();
        GameObject* eye = GameObject::Create("Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        eye->AddComponent<platform::Camera>();  // at the origin, looking along +z
        GameObject* side = GameObject::Create("SideCamera");
        side->transform()->SetPosition({0, 2, 5});
        side->transform()->SetRotation(platform::Euler(10, 90, 0));
        side->AddComponent<platform::Camera>()->SetFieldOfView(30);
    }
    void TearDown() override {
        platform::SkinnedMeshRenderer::SetReachScale(1);
        test::Journal::Clear();
    }

    // With `drawn`, every frame is also built for drawing, over a wide floor that takes shadows.
    Played Play(bool shortcut, bool drawn = false) {
        platform::RenderSystem& system = platform::RenderSystem::Current();
        system.SetContainingBoundsShortcut(shortcut);
        GameObject* floor = nullptr;
        if (drawn) {
            floor = GameObject::Create("Floor");
            floor->AddComponent<platform::MeshRenderer>()->SetMesh(platform::FindPrimitiveMesh("box"));
            floor->transform()->SetPosition({0, kFloorTop - 0.5f, 25});
            floor->transform()->SetLocalScale({40, 1, 30});
        }
        int frame = 0;
        std::vector<Rig> rigs;
        for (int i = 0; i < 8; ++i) rigs.push_back(MakeRig(i, &frame));
        // Still characters: one below the main view's lower edge, flat and wide, under the feet
        // of one in view; another squashed flat in view.
        std::vector<Rig> still;
        if (drawn) {
            still.push_back(MakeRig(10, &frame));
            still.back().body->transform()->SetPosition({0, -2.2f, 3});
            still.push_back(MakeSlab(11, &frame));
            still.back().body->transform()->SetPosition({0, -3, 3});
            still.back().body->transform()->SetLocalScale({2, 0.1f, 2});
            still.push_back(MakeRig(12, &frame));
            still.back().body->transform()->SetPosition({0, -3.8f, 5.5f});
            still.back().body->transform()->SetLocalScale({3, 0.2f, 3});
        }
        // Small characters riding on the heads of two: below those two's anchors something
        // moves on every frame, while their own bones keep their places between the knocks.
        std::vector<Rig> riders;
        for (int i = 0; i < 2; ++i) {
            riders.push_back(MakeRig(20 + i, &frame));
            riders.back().body->transform()->SetParent(rigs[static_cast<size_t>(i)].bones[2]->transform(), false);
            riders.back().body->transform()->SetLocalScale(Vector3(0.4f));
        }
        Played run;
        for (; frame < 400; ++frame) {
            Pose(rigs, frame);
            for (size_t i = 0; i < riders.size(); ++i) {
                riders[i].body->transform()->SetLocalPosition({0.2f * std::sin(0.3f * static_cast<float>(frame) + static_cast<float>(i)), 0.3f, 0});
            }
            Frames(1);
            std::string seen;
            for (const Rig& rig : rigs) seen += rig.renderer->isVisible() ? '1' : '0';
            for (const Rig& rig : riders) seen += rig.renderer->isVisible() ? '1' : '0';
            run.seen.push_back(seen);
            if (drawn) {
                system.BuildFrame(platform::Camera::allCameras());
                run.shadows.push_back(ShadowsOf(system.lastFrame()));
                for (const Rig& rig : still) {
                    if (rig.renderer->isVisible()) continue;
                    const float top = rig.renderer->bounds().max().y;  // after the frame: changes nothing in it
                    for (const platform::ShadowBlob& blob : system.lastFrame().shadows) {
                        run.shadowsOnHiddenCharacters += std::abs(blob.center.y - top) < 0.05f;
                    }
                }
            }
        }
        if (floor) platform::Destroy(floor);
        for (const Rig& rig : still) platform::Destroy(rig.body);
        for (const Rig& rig : rigs) {
            run.finalBounds.push_back(rig.renderer->bounds());
            platform::Destroy(rig.body);
        }
        Frames(1);
        run.notices = test::Journal::Lines();
        test::Journal::Clear();
        return run;
    }
};

TEST_F(ContainingBoundsTest, SeesAndNotifiesExactlyAsTheExactBoundsAlone) {
    const Played exact = Play(false);
    const Played quick = Play(true);
    ASSERT_GT(exact.notices.size(), 10u) << "the play must take characters in and out of view";
    EXPECT_EQ(quick.seen, exact.seen);
    EXPECT_EQ(quick.notices, exact.notices);
    // Asked for after the frame, the bounds are the exact ones of the pose, not a box around it.
    ASSERT_EQ(quick.finalBounds.size(), exact.finalBounds.size());
    for (size_t i = 0; i < exact.finalBounds.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(quick.finalBounds[i].center[axis], exact.finalBounds[i].center[axis]) << "character " << i;
            EXPECT_EQ(quick.finalBounds[i].extents[axis], exact.finalBounds[i].extents[axis]) << "character " << i;
        }
    }
}

// Shadows land on whatever is wide enough under a character's feet, characters included (a
// bone knocked far off makes one wide): the boxes may rule receivers out, never change a shadow.
TEST_F(ContainingBoundsTest, DrawnFramesCastExactlyTheShadowsOfTheExactBounds) {
    const Played exact = Play(false, true);
    const Played quick = Play(true, true);
    ASSERT_GT(exact.shadowsOnHiddenCharacters, 0) << "the play must put shadows on characters out of view";
    EXPECT_EQ(quick.seen, exact.seen);
    EXPECT_EQ(quick.shadows, exact.shadows);
}

TEST_F(ContainingBoundsTest, AReachTooShortChangesWhatIsSeen) {
    const Played exact = Play(false);
    platform::SkinnedMeshRenderer::SetReachScale(0.5f);
    const Played quick = Play(true);
    EXPECT_NE(quick.seen, exact.seen);
}

}  // namespace

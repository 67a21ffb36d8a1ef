// Floating texts: where a text shows, how it rises and fades, where its slot is parked, and
// how the slots are taken in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/ui_test_support.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/PlusPointScript.h"

namespace {

using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

// The alpha of 0.3 differs from every alpha the tests expect, so a value that matches can only
// have been set by the script. The other three channels give the test a colour to recognise
// afterwards.
platform::Json Slot(const std::string& name, Vector2 corner) {
    return test::Element(name, test::FixedRect(corner, {80, 40}),
                         platform::Json::array({{{"type", "Text"}, {"fields", {{"color", {0.2, 0.4, 0.6, 0.3}}}}}}));
}

// The scene holds one PlusPointScript with three text slots as its children, each at a different
// corner, so that a slot parked in the wrong place shows up. Tests call PlayRiseString and then
// count frames.
class PlusPointScriptTest : public test::EngineTest {
protected:
    void SetUp() override {
        engine.SetScreenSize({540, 960});
        test::LoadObjects(engine, platform::Json::array({test::CanvasObject(
                                      "Canvas", platform::Json::array({test::Element(
                                                    "Texts", test::FixedRect({0, 0}, {540, 960}),
                                                    platform::Json::array({{{"type", "PlusPointScript"}}}),
                                                    platform::Json::array({Slot("T0", {30, 40}), Slot("T1", {300, 700}),
                                                                           Slot("T2", {100, 500})}))}))}));
        GameObject* eye = GameObject::Create("Eye");
        // The tag marks this as the main camera. Tests project world points through the same
        // camera to work out where a text should appear.
        eye->SetTag(platform::Camera::kMainCameraTag);
        camera = eye->AddComponent<platform::Camera>();
        eye->transform()->SetPosition({0, 5, -10});
        // One frame lets the script start, so that its slot count and parking place can be read at
        // the beginning of a test.
        Frames(1);
        texts = GameObject::Find("Canvas")->transform()->Find("Texts")->gameObject()->GetComponent<PlusPointScript>();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // null pointer.
        ASSERT_NE(texts, nullptr);
    }
    // The index is the child order in the scene: 0 is T0, 1 is T1 and 2 is T2.
    platform::Transform* SlotNode(int index) { return texts->transform()->GetChild(index); }
    platform::Text* Label(int index) { return SlotNode(index)->gameObject()->GetComponent<platform::Text>(); }

    platform::Camera* camera = nullptr;
    PlusPointScript* texts = nullptr;
};

TEST_F(PlusPointScriptTest, StartCountsTheSlotsAndTakesTheFirstSlotsPlaceAsParking) {
    EXPECT_EQ(texts->textCount, 3);
    EXPECT_EQ(texts->counter, 0);
    EXPECT_NEAR(texts->tempStart.x, 30, 1e-3f);
    EXPECT_NEAR(texts->tempStart.y, 40, 1e-3f);
}

TEST_F(PlusPointScriptTest, ATextRisesFromTheProjectedPointFadesInItsSecondHalfAndIsParked) {
    const Vector3 world{1, 2, 8};
    const Vector3 s = camera->WorldToScreenPoint(world);
    texts->PlayRiseString(world, "+7");
    EXPECT_EQ(Label(0)->text(), "+7");
    struct Pass {
        int i;
        float alpha;
    };
    // Pass i runs i frames after the call; the first runs inside it.
    int ran = 0;
    // Alpha holds at 1 up to pass 20 and then drops by 0.05 a pass: 1 - (30 - 20) * 0.05 = 0.5 at
    // pass 30, and 0.05 at pass 39, the last.
    for (const Pass pass : {Pass{0, 1}, Pass{1, 1}, Pass{19, 1}, Pass{20, 1}, Pass{21, 0.95f}, Pass{30, 0.5f},
                            Pass{39, 0.05f}}) {
        Frames(pass.i - ran);
        ran = pass.i;
        const Vector3 at = SlotNode(0)->position();
        // Each pass closes 15% of what is left to a point 500 above the start. Pass 0 has covered
        // 0.15, or 75; pass 1 has covered 1 - 0.85 * 0.85 = 0.2775, or 138.75.
        const float covered = 1 - std::pow(0.85f, static_cast<float>(pass.i + 1));
        EXPECT_NEAR(at.x, s.x, 1e-2f) << "pass " << pass.i;
        EXPECT_NEAR(at.y, s.y + 500 * covered, 1e-2f) << "pass " << pass.i;
        EXPECT_FLOAT_EQ(at.z, 0) << "pass " << pass.i;
        EXPECT_NEAR(Label(0)->color().a, pass.alpha, 1e-5f) << "pass " << pass.i;
        EXPECT_FLOAT_EQ(Label(0)->color().b, 0.6f) << "the label keeps its own colour";
    }
    // The fortieth frame after the call draws no further pass: it moves the slot to the parking
    // place and leaves text and alpha alone.
    Frames(1);
    EXPECT_NEAR(SlotNode(0)->position().x, 30, 1e-3f);
    EXPECT_NEAR(SlotNode(0)->position().y, 40, 1e-3f);
    EXPECT_EQ(Label(0)->text(), "+7") << "a parked slot keeps its last text";
    EXPECT_NEAR(Label(0)->color().a, 0.05f, 1e-5f);
    Frames(5);
    EXPECT_NEAR(SlotNode(0)->position().y, 40, 1e-3f) << "the routine has ended";
}

TEST_F(PlusPointScriptTest, SlotsAreTakenInTurnAndAFourthTextTakesTheFirstAgain) {
    const Vector3 world{0, 0, 5};
    // Three slots serve four calls: "a", "b" and "c" take 0, 1 and 2, then "d" wraps round to 0
    // and replaces "a". The counter names the next slot, hence 1 at the end.
    for (const char* st : {"a", "b", "c", "d"}) texts->PlayRiseString(world, st);
    EXPECT_EQ(Label(0)->text(), "d");
    EXPECT_EQ(Label(1)->text(), "b");
    EXPECT_EQ(Label(2)->text(), "c");
    EXPECT_EQ(texts->counter, 1);
    // All four calls were made in the same frame, so 40 frames bring each of them to its parking
    // step.
    Frames(40);
    // Every slot, the second and third included, is parked where the first one started.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_NEAR(SlotNode(slot)->position().x, 30, 1e-3f) << "slot " << slot;
        EXPECT_NEAR(SlotNode(slot)->position().y, 40, 1e-3f) << "slot " << slot;
    }
}

TEST_F(PlusPointScriptTest, AManagerDeactivatedMidRiseLeavesItsSlotWhereItWas) {
    texts->PlayRiseString({0, 0, 5}, "x");
    Frames(10);
    texts->gameObject()->SetActive(false);
    Frames(1);
    const Vector3 at = SlotNode(0)->position();
    texts->gameObject()->SetActive(true);
    // This is long enough for a whole rise and its parking. The slot staying put shows that the
    // routine ended with the deactivation and did not resume.
    Frames(40);
    EXPECT_NEAR(SlotNode(0)->position().y, at.y, 1e-3f);
}

}  // namespace

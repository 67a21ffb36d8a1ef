// Tutorial hints: the four counter-driven ones step once per frame whatever the frame time;
// the menu pointer follows the clock and only in the menu.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ui_test_support.h"
#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/ArrowScript.h"
#include "ui/FingerPath.h"
#include "ui/Pointer.h"
#include "ui/TextReminderScript.h"
#include "ui/XDragInstruct.h"

namespace {

using platform::GameObject;
using platform::Json;

// Every test here starts from reset static state on a 540 by 960 screen. The frame-counted hints
// are checked at marked frames, with the expected value worked out from the frame number alone,
// while the pointer tests count seconds.
class Hint : public test::EngineTest {
protected:
    void SetUp() override {
        // Static state outlives a fixture object, so it is reset on both sides of a test: here
        // against what ran earlier, and in TearDown because the last pointer test leaves
        // GameController::State at COMPLETE.
        ResetStaticGameState();
        engine.SetScreenSize({540, 960});
    }
    void TearDown() override { ResetStaticGameState(); }
    // One hint element on a canvas, its bottom-left corner at `corner`.
    platform::RectTransform* LoadHint(Json component, platform::Vector2 corner = {200, 300}) {
        // The component is taken by value and moved into the element's component array, so a test
        // can pass a braced literal straight in.
        test::LoadObjects(engine, Json::array({test::CanvasObject(
                                      "Canvas", Json::array({test::Element("Hint", test::FixedRect(corner, {60, 60}),
                                                                           Json::array({std::move(component)}))}))}));
        // The lookup goes by path, so the names given to the canvas and the element above must
        // stay in step with it.
        return test::RectOf("Canvas/Hint");
    }
};

// Frame n (from 1) of a hint stepping `step` degrees a frame shows the angle step * (n - 1).
float SinAtFrame(int frame, int step) { return std::sin(static_cast<float>(step * (frame - 1)) * platform::kDeg2Rad); }

// The height follows start + margin * sin(angle), the angle growing by 5 degrees a frame. With no
// margin set, the expected swing is 0.3.
TEST_F(Hint, ArrowBobsAboutItsStartHeightOnePerFrameWhateverTheFrameTime) {
    // The same heights are expected at both frame times. A step scaled by the frame time would
    // agree with the table at one of them at most.
    for (const float dt : {1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(dt);
        GameObject* arrow = GameObject::Create("Arrow");
        arrow->transform()->SetLocalPosition({4, 2, -1});
        arrow->AddComponent<ArrowScript>();
        int at = 0;
        // At 5 degrees a frame these frames stand at 0, 5, 90, 180, 270 and 360 degrees, so the
        // height goes 2, about 2.026, 2.3, 2, 1.7 and back to 2.
        for (const int frame : {1, 2, 19, 37, 55, 73}) {
            // The marks are absolute frame numbers, so only the difference is run: 1, 1, 17, 18,
            // 18 and 18 frames.
            Frames(frame - at, dt);
            at = frame;
            const platform::Vector3 p = arrow->transform()->localPosition();
            EXPECT_NEAR(p.y, 2 + SinAtFrame(frame, 5) * 0.3f, 1e-5f) << "frame " << frame;
            EXPECT_FLOAT_EQ(p.x, 4);
            EXPECT_FLOAT_EQ(p.z, -1);
        }
        EXPECT_NEAR(arrow->transform()->localPosition().y, 2, 1e-5f) << "a whole cycle in 72 frames";
        // The next pass creates another "Arrow" in the same engine, so this one is switched off
        // first.
        arrow->SetActive(false);
    }
}

TEST_F(Hint, ArrowFirstMovesUpByItsMargin) {
    GameObject* arrow = GameObject::Create("Arrow");
    arrow->transform()->SetLocalPosition({0, 1, 0});
    // The margin is set before any frame has run, so the whole movement uses it. Frame 19 is at 90
    // degrees, where the sine is 1 and the height is 1 + 2 = 3.
    arrow->AddComponent<ArrowScript>()->margin = 2;
    Frames(19);
    EXPECT_NEAR(arrow->transform()->localPosition().y, 3, 1e-5f);
}

// Alpha follows 0.5 + 0.5 * sin(angle) at 5 degrees a frame: 0.5 at frame 1, 1 at frame 19 (90
// degrees), 0 at frame 55 (270 degrees). The 0.7 from the scene is already replaced on the first
// frame, while red, green and blue must stay as loaded.
TEST_F(Hint, TextFadesInItsOwnColourFromHalfToOpaqueToClear) {
    LoadHint({{"type", "Text"}, {"fields", {{"color", {0.9, 0.5, 0.1, 0.7}}}}});
    GameObject* hint = test::RectOf("Canvas/Hint")->gameObject();
    hint->AddComponent<TextReminderScript>();
    auto* label = hint->GetComponent<platform::Text>();
    struct Mark {
        int frame;
        float alpha;
    };
    int at = 0;
    for (const Mark mark : {Mark{1, 0.5f}, Mark{19, 1}, Mark{37, 0.5f}, Mark{55, 0}, Mark{73, 0.5f}}) {
        Frames(mark.frame - at, 1.0f / 20);
        at = mark.frame;
        EXPECT_NEAR(label->color().a, mark.alpha, 1e-5f) << "frame " << mark.frame;
        EXPECT_FLOAT_EQ(label->color().r, 0.9f);
        EXPECT_FLOAT_EQ(label->color().g, 0.5f);
        EXPECT_FLOAT_EQ(label->color().b, 0.1f);
    }
}

// The middle is (-100 + 300) / 2 = 100 and the half swing 200. The angle grows by 3 degrees a
// frame, so frame 31 is at 90 degrees on the right end and frame 91 at 270 degrees on the left.
// The element is loaded at x 0, which shows that the first frame puts it midway.
TEST_F(Hint, DragSwingsBetweenLeftAndRightStartingMidway) {
    platform::RectTransform* rect =
        LoadHint({{"type", "XDragInstruct"}, {"fields", {{"left", -100}, {"right", 300}}}}, {0, 250});
    struct Mark {
        int frame;
        float x;
    };
    int at = 0;
    for (const Mark mark : {Mark{1, 100}, Mark{31, 300}, Mark{61, 100}, Mark{91, -100}, Mark{121, 100}}) {
        Frames(mark.frame - at, 1.0f / 30);
        at = mark.frame;
        EXPECT_NEAR(rect->anchoredPosition().x, mark.x, 1e-3f) << "frame " << mark.frame;
        EXPECT_NEAR(rect->anchoredPosition().y, 250, 1e-4f) << "y stays";
    }
    // This reaches frame 136, at 405 degrees or 45 into the second cycle, where x is about 241.
    Frames(15);
    EXPECT_GT(rect->anchoredPosition().x, 100) << "moving toward right again";
}

// x follows xLength * cos(a) and y follows yLength * sin(2a), with a growing by 5 degrees a frame;
// the doubled angle is what makes the eight. At frame 10, a is 45 degrees: x is 80 * cos 45 and y
// is 30 * sin 90 = 30.
TEST_F(Hint, FingerTracesAFigureOfEightAboutItsStartAndStaysOnTheCanvasPlane) {
    platform::RectTransform* rect =
        LoadHint({{"type", "FingerPath"}, {"fields", {{"xLength", 80}, {"yLength", 30}}}}, {200, 300});
    struct Mark {
        int frame;
        float dx, dy;
    };
    const float c45 = std::cos(45 * platform::kDeg2Rad);
    int at = 0;
    for (const Mark mark : {Mark{1, 80, 0}, Mark{10, 80 * c45, 30}, Mark{19, 0, 0}, Mark{28, -80 * c45, -30},
                            Mark{37, -80, 0}, Mark{46, -80 * c45, 30}, Mark{73, 80, 0}}) {
        Frames(mark.frame - at);
        at = mark.frame;
        const platform::Vector3 p = rect->transform()->position();
        EXPECT_NEAR(p.x, 200 + mark.dx, 1e-3f) << "frame " << mark.frame;
        EXPECT_NEAR(p.y, 300 + mark.dy, 1e-3f) << "frame " << mark.frame;
        EXPECT_FLOAT_EQ(p.z, 0);
    }
}

// The three screens share the 9:16 shape of the reference resolution, at scales of 1, 0.5 and 2. A
// start position remembered in pixels from the first screen would miss the mark on the other two.
TEST_F(Hint, FingerStaysAboutItsPlaceInTheLayoutWhenTheScreenChangesSize) {
    // A finger centred on a scaled canvas beside a still mark of the same rectangle: whatever
    // the screen's pixels, it swings about the mark.
    const Json rect = {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {60, 60}}, {"anchoredPosition", {40, -100}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject(
                                  "Canvas",
                                  Json::array({test::Element("Finger", rect, Json::array({{{"type", "FingerPath"}, {"fields", {{"xLength", 80}}}}})),
                                               test::Element("Mark", rect)}),
                                  {{"referenceResolution", {540, 960}}})}));
    platform::RectTransform* finger = test::RectOf("Canvas/Finger");
    platform::RectTransform* mark = test::RectOf("Canvas/Mark");
    for (const platform::Vector2 screen : {platform::Vector2{540, 960}, platform::Vector2{270, 480}, platform::Vector2{1080, 1920}}) {
        engine.SetScreenSize(screen);
        // Frame 19 puts the cosine at 90 degrees and the doubled sine at 180, so both offsets are
        // zero. That is why neither the canvas scale nor the unset yLength enters the comparison.
        Frames(19);  // the horizontal swing through the middle: straight on the mark
        EXPECT_NEAR(finger->transform()->position().x, mark->transform()->position().x, 1e-3f) << screen.x;
        EXPECT_NEAR(finger->transform()->position().y, mark->transform()->position().y, 1e-3f) << screen.x;
        // 19 + 53 = 72 frames make one full cycle of 360 degrees, so the 19 frames of the next
        // pass land on the middle again.
        Frames(53);  // back at the right end of the figure, a whole cycle on
    }
}

TEST_F(Hint, FingerPutsItsZBackToZeroEveryFrame) {
    platform::RectTransform* rect = LoadHint({{"type", "FingerPath"}, {"fields", {{"xLength", 10}}}});
    Frames(1);
    for (int frame = 0; frame < 3; ++frame) {
        const platform::Vector3 p = rect->transform()->position();
        // Only z is disturbed, since x and y are written back as read. Repeating this over three
        // frames shows that z is set on each frame and not just at the start.
        rect->transform()->SetPosition({p.x, p.y, 25});
        Frames(1);
        EXPECT_FLOAT_EQ(rect->transform()->position().z, 0);
    }
}

// The two angles are separate fields: the cosine's grows by angleSpeed a frame and the sine's by
// twice that. From 90 and 90 at speed 10, the second frame therefore uses 100 and 110 degrees.
TEST_F(Hint, FingerAnglesSetInTheSceneShiftThePath) {
    platform::RectTransform* rect = LoadHint(
        {{"type", "FingerPath"}, {"fields", {{"xLength", 50}, {"yLength", 20}, {"angleCos", 90}, {"angleSin", 90}, {"angleSpeed", 10}}}});
    Frames(1);
    EXPECT_NEAR(rect->transform()->position().x, 200, 1e-3f) << "cos 90 puts it straight above its start";
    EXPECT_NEAR(rect->transform()->position().y, 320, 1e-3f);
    Frames(1);
    EXPECT_NEAR(rect->transform()->position().x, 200 + 50 * std::cos(100 * platform::kDeg2Rad), 1e-3f);
    EXPECT_NEAR(rect->transform()->position().y, 300 + 20 * std::sin(110 * platform::kDeg2Rad), 1e-3f);
}

TEST_F(Hint, PointerStartsAtZeroAndFollowsTheClockNotTheFrames) {
    for (const float dt : {1.0f / 60, 1.0f / 20}) {
        SCOPED_TRACE(dt);
        GameObject* pointer = GameObject::Create("Pointer");
        pointer->transform()->SetLocalPosition({77, 5, 2});
        pointer->AddComponent<Pointer>();
        Frames(1, dt);
        EXPECT_NEAR(pointer->transform()->localPosition().x, 0, 1e-4f) << "whatever x it had";
        // Rounding matters because 1 / dt in float may fall just short of the whole number, and a
        // plain cast would then lose a frame. The waits become 36 and 72 frames at 60 a second, 12
        // and 24 at 20 a second.
        const int perSecond = static_cast<int>(std::lround(1 / dt));
        Frames(static_cast<int>(std::lround(0.6f * perSecond)), dt);
        EXPECT_NEAR(pointer->transform()->localPosition().x, 200, 1e-2f);
        Frames(static_cast<int>(std::lround(1.2f * perSecond)), dt);
        EXPECT_NEAR(pointer->transform()->localPosition().x, -200, 1e-2f);
        EXPECT_FLOAT_EQ(pointer->transform()->localPosition().y, 5);
        EXPECT_FLOAT_EQ(pointer->transform()->localPosition().z, 2);
        pointer->SetActive(false);
    }
}

TEST_F(Hint, PointerStopsWhereItIsOnceTheMenuIsLeft) {
    GameObject* pointer = GameObject::Create("Pointer");
    pointer->AddComponent<Pointer>();
    Frames(18);
    const float x = pointer->transform()->localPosition().x;
    // The pointer must be well away from zero before the state changes; otherwise a jump back to
    // its start could pass for standing still.
    EXPECT_GT(x, 100);
    for (const GameState state : {PLAYING, LEVELEND, GAMEOVER, COMPLETE}) {
        // The clock keeps running through these frames, so an unchanged x shows that the state is
        // what holds the pointer. TearDown undoes this write to static state.
        GameController::State = state;
        Frames(10);
        EXPECT_FLOAT_EQ(pointer->transform()->localPosition().x, x) << static_cast<int>(state);
    }
}

}  // namespace

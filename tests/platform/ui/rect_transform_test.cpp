// Laying out rect transforms: anchors, pivot, size delta and anchored position resolved to a
// screen rectangle at any screen size, and the element's Transform kept in step with them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/core/clone.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "ui_test_support.h"

namespace {

using platform::Json;
using platform::Rect;
using platform::RectTransform;
using platform::Vector2;
using platform::Vector3;

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

void ExpectPoint(const Vector3& actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// The pivot's screen point of a rectangle.
Vector2 PivotPoint(const Rect& r, Vector2 pivot) { return r.PointAt(pivot); }

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect onSmall;  // expected screen rectangle on 540 x 960
    Rect onLarge;  // and on 1080 x 1920
};

const LayoutCase kLayouts[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {220, 455, 100, 50}, {490, 935, 100, 50}},
    {"top right corner inset", {1, 1}, {1, 1}, {1, 1}, {120, 120}, {-20, -20}, {400, 820, 120, 120},
     {940, 1780, 120, 120}},
    {"stretched over the screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}, {0, 0, 1080, 1920}},
    {"top bar with side margins", {0, 1}, {1, 1}, {0.5f, 1}, {-40, 80}, {0, -10}, {20, 870, 500, 80},
     {20, 1830, 1040, 80}},
    {"bottom left from its corner", {0, 0}, {0, 0}, {0, 0}, {48, 48}, {10, 20}, {10, 20, 48, 48}, {10, 20, 48, 48}},
    {"off-centre anchor and pivot", {0.25f, 0.75f}, {0.25f, 0.75f}, {0, 0.5f}, {60, 40}, {5, 0}, {140, 700, 60, 40},
     {275, 1420, 60, 40}},
};

class UiRectLayout : public test::EngineTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UiRectLayout, ResolvesToTheScreenRectangleAndPlacesThePivotAtTwoScreenSizes) {
    const LayoutCase& c = GetParam();
    engine.SetScreenSize({540, 960});
    const Json rect = {{"anchorMin", {c.anchorMin.x, c.anchorMin.y}},
                       {"anchorMax", {c.anchorMax.x, c.anchorMax.y}},
                       {"pivot", {c.pivot.x, c.pivot.y}},
                       {"sizeDelta", {c.sizeDelta.x, c.sizeDelta.y}},
                       {"anchoredPosition", {c.anchoredPosition.x, c.anchoredPosition.y}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject("Canvas", Json::array({test::Element("E", rect)}))}));
    RectTransform* element = test::RectOf("Canvas/E");
    ASSERT_NE(element, nullptr);

    ExpectPoint(element->transform()->position(), PivotPoint(c.onSmall, c.pivot), "pivot on the small screen");
    ExpectRect(element->screenRect(), c.onSmall, "small screen");

    engine.SetScreenSize({1080, 1920});
    Frames(1);
    // Read the Transform first: the canvas must have moved it without being asked.
    ExpectPoint(element->transform()->position(), PivotPoint(c.onLarge, c.pivot), "pivot on the large screen");
    ExpectRect(element->screenRect(), c.onLarge, "large screen");
    EXPECT_NEAR(element->anchoredPosition().x, c.anchoredPosition.x, 1e-4) << "the anchored position is kept";
    EXPECT_NEAR(element->anchoredPosition().y, c.anchoredPosition.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(UiLayouts, UiRectLayout, ::testing::ValuesIn(kLayouts),
                         test::CaseNames{});

class UiRectTransform : public test::EngineTest {
protected:
    void SetUp() override { engine.SetScreenSize({540, 960}); }
};

TEST_F(UiRectTransform, NestedElementsLayOutInTheirParentsRectangleWithItsScale) {
    // A panel inset 20 px from every screen edge; a badge in its top-right corner; a strip
    // across the panel's bottom.
    const Json panel = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-40, -40}}};
    const Json badge = {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"pivot", {1, 1}}, {"sizeDelta", {50, 30}}};
    const Json strip = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0.5f, 0}}, {"sizeDelta", {0, 10}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject(
                                  "Canvas", Json::array({test::Element(
                                                "Panel", panel, Json::array(),
                                                Json::array({test::Element("Badge", badge), test::Element("Strip", strip)}))}))}));
    ExpectRect(test::RectOf("Canvas/Panel")->screenRect(), {20, 20, 500, 920}, "panel");
    ExpectRect(test::RectOf("Canvas/Panel/Badge")->screenRect(), {470, 910, 50, 30}, "badge");
    ExpectRect(test::RectOf("Canvas/Panel/Strip")->screenRect(), {20, 20, 500, 10}, "strip");

    // Growing the panel moves its children with their anchors.
    test::RectOf("Canvas/Panel")->SetSizeDelta({0, 0});
    ExpectPoint(test::RectOf("Canvas/Panel/Badge")->transform()->position(), {540, 960}, "badge follows at once");

    // A scaled parent scales what is below it about its pivot (the screen centre).
    test::RectOf("Canvas/Panel")->transform()->SetLocalScale(Vector3(0.5f));
    ExpectRect(test::RectOf("Canvas/Panel/Badge")->screenRect(), {380, 705, 25, 15}, "badge under a half-size panel");
}

TEST_F(UiRectTransform, CanvasScalesAReferenceLayoutToTheScreenAndWorldStaysInPixels) {
    const Json centred = {{"sizeDelta", {200, 100}}, {"anchoredPosition", {100, 0}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject("Canvas", Json::array({test::Element("E", centred)}),
                                                              {{"referenceResolution", {1080, 1920}}})}));
    auto* canvas = platform::GameObject::Find("Canvas")->GetComponent<platform::Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectRect(canvas->rect(), {0, 0, 1080, 1920}, "canvas units");
    // 200 x 100 canvas units half-size on the screen, 100 units right of centre = 50 px.
    RectTransform* element = test::RectOf("Canvas/E");
    ExpectRect(element->screenRect(), {270, 455, 100, 50}, "screen pixels");
    ExpectPoint(element->transform()->position(), {320, 480}, "world position is the screen point");

    // Matching the height on a wider screen: the scale follows the height alone.
    canvas->SetMatchWidthOrHeight(1);
    engine.SetScreenSize({1080, 960});
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectPoint(element->transform()->position(), {590, 480}, "still 50 px right of the new centre");
}

TEST_F(UiRectTransform, MovesThroughTheTransformAndTheAnchoredPositionStayInStep) {
    const Json topLeft = {{"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"pivot", {0, 1}}, {"sizeDelta", {40, 40}},
                          {"anchoredPosition", {10, -10}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject("Canvas", Json::array({test::Element("Icon", topLeft)}))}));
    RectTransform* icon = test::RectOf("Canvas/Icon");
    ExpectPoint(icon->transform()->position(), {10, 950}, "loaded");

    // Game code puts the element at a screen point through its Transform...
    icon->transform()->SetPosition({100, 900, 0});
    EXPECT_EQ(icon->transform()->position(), Vector3(100, 900, 0)) << "read back exactly as set";
    EXPECT_NEAR(icon->anchoredPosition().x, 100, 1e-4);
    EXPECT_NEAR(icon->anchoredPosition().y, -60, 1e-4);
    ExpectRect(icon->screenRect(), {100, 860, 40, 40}, "rectangle follows the Transform");

    // ...and that position holds against the anchors when the screen changes.
    engine.SetScreenSize({540, 1200});
    Frames(1);
    ExpectPoint(icon->transform()->position(), {100, 1140}, "60 px below the new top");

    // The anchored position moves the Transform at once.
    icon->SetAnchoredPosition({0, 0});
    ExpectPoint(icon->transform()->position(), {0, 1200}, "at the top-left corner");

    // Re-parenting keeps the screen point; the anchored position is measured in the new parent,
    // a 100 x 100 box centred on (200, 300) whose top-left corner is the icon's anchor.
    auto* other = platform::GameObject::Create("Other");
    other->transform()->SetParent(platform::GameObject::Find("Canvas")->transform(), false);
    auto* otherRect = other->AddComponent<RectTransform>();
    otherRect->SetAnchors({0, 0}, {0, 0});
    otherRect->SetAnchoredPosition({200, 300});
    icon->transform()->SetParent(other->transform(), true);
    ExpectPoint(icon->transform()->position(), {0, 1200}, "re-parented");
    EXPECT_NEAR(icon->anchoredPosition().x, 0 - 150, 1e-3);
    EXPECT_NEAR(icon->anchoredPosition().y, 1200 - 350, 1e-3);
}

TEST_F(UiRectTransform, CloneOfAnElementMovedThroughItsTransformLandsWhereTheOriginalIs) {
    test::LoadObjects(engine, Json::array({test::CanvasObject(
                                  "Canvas", Json::array({test::Element("Slot", test::FixedRect({0, 0}, {80, 30}))}))}));
    RectTransform* slot = test::RectOf("Canvas/Slot");
    slot->transform()->SetPosition({123, 456, 0});
    auto* clone = platform::Instantiate(slot, platform::GameObject::Find("Canvas")->transform());
    ExpectPoint(clone->transform()->position(), {123, 456}, "clone");
    ExpectRect(clone->screenRect(), {123, 456, 80, 30}, "clone rectangle");
}

}  // namespace

namespace {

// The portrait reference layout at window shapes a player may have: the scale keeps the whole
// reference screen inside the window, by whichever side is the shorter in proportion.
struct ExpandCase {
    const char* name;
    Vector2 screen;
    float scale;
};

const ExpandCase kExpandCases[] = {
    {"the reference phone", {540, 960}, 1},
    {"a narrow phone", {390, 844}, 390.0f / 540},
    {"a dense narrow phone", {1080, 2340}, 2},
    {"a tablet", {768, 1024}, 1024.0f / 960},
    {"a landscape desktop", {1280, 720}, 0.75f},
    {"an ultra-wide screen", {2560, 1080}, 1.125f},
};

class UiCanvasExpand : public test::EngineTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(UiCanvasExpand, TheReferenceScreenFitsAndCornerElementsStayInTheirCorners) {
    const ExpandCase& c = GetParam();
    engine.SetScreenSize(c.screen);
    const Json corner = {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"pivot", {1, 1}}, {"sizeDelta", {150, 64}},
                         {"anchoredPosition", {-22, -22}}};
    const Json bottom = {{"anchorMin", {0.5f, 0}}, {"anchorMax", {0.5f, 0}}, {"sizeDelta", {496, 116}},
                         {"anchoredPosition", {0, 240}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject(
                                  "Canvas", Json::array({test::Element("Counter", corner), test::Element("Next", bottom)}),
                                  {{"referenceResolution", {540, 960}}, {"screenMatchMode", "Expand"}})}));
    auto* canvas = platform::GameObject::Find("Canvas")->GetComponent<platform::Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
    const Rect units = canvas->rect();
    EXPECT_GE(units.width, 540 - 1e-2) << "the reference width fits";
    EXPECT_GE(units.height, 960 - 1e-2) << "the reference height fits";
    const float s = c.scale;
    ExpectRect(test::RectOf("Canvas/Counter")->screenRect(),
               {c.screen.x - (22 + 150) * s, c.screen.y - (22 + 64) * s, 150 * s, 64 * s}, "the counter, top right");
    ExpectRect(test::RectOf("Canvas/Next")->screenRect(),
               {c.screen.x / 2 - 248 * s, (240 - 58) * s, 496 * s, 116 * s}, "the button at its phone size");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, UiCanvasExpand, ::testing::ValuesIn(kExpandCases),
                         test::CaseNames{});

}  // namespace

TEST_F(UiRectTransform, TheSafeAreaInsetsKeepElementsOffTheNotchAndTheHomeBar) {
    // Insets as a phone reports them: a notch at the top, a home bar at the bottom, in pixels.
    engine.SetScreenSize({1080, 2340});
    engine.SetSafeAreaInsets({0, 141, 0, 102});
    const Json topRight = {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"pivot", {1, 1}}, {"sizeDelta", {150, 64}},
                           {"anchoredPosition", {-22, -22}}};
    const Json stretched = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
    test::LoadObjects(engine, Json::array({test::CanvasObject(
                                  "Canvas", Json::array({test::Element("Counter", topRight), test::Element("Panel", stretched)}),
                                  {{"referenceResolution", {540, 960}}, {"screenMatchMode", "Expand"}})}));
    auto* canvas = platform::GameObject::Find("Canvas")->GetComponent<platform::Canvas>();
    // The safe area is 1080 x 2097: its width is the shorter side in proportion.
    EXPECT_NEAR(canvas->scaleFactor(), 2, 1e-4);
    ExpectRect(test::RectOf("Canvas/Panel")->screenRect(), {0, 102, 1080, 2097}, "a stretched panel fills the safe area");
    ExpectRect(test::RectOf("Canvas/Counter")->screenRect(), {1080 - 344, 2340 - 141 - 172, 300, 128}, "below the notch");

    // Turned to landscape, the notch goes to the left; the layout follows at the next frame.
    engine.SetScreenSize({2340, 1080});
    engine.SetSafeAreaInsets({141, 0, 0, 63});
    Frames(1);
    ExpectRect(test::RectOf("Canvas/Panel")->screenRect(), {141, 63, 2199, 1017}, "clear of the notch at the left");

    // Insets that would leave less than half the screen are a broken report: ignored.
    engine.SetSafeAreaInsets({0, 1500, 0, 0});
    Frames(1);
    ExpectRect(test::RectOf("Canvas/Panel")->screenRect(), {0, 0, 2340, 1080}, "the whole screen");
}

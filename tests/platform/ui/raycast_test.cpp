// The hit test of every element under a screen point, topmost first.
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "ui_test_support.h"

namespace {

using platform::EventSystem;
using platform::GameObject;
using platform::Json;
using platform::Vector2;

// Returns the names in the order of the hits and checks that order on the way: depth must fall
// strictly from one hit to the next, so two hits of equal depth fail too.
std::vector<std::string> NamesAt(Vector2 point) {
    std::vector<std::string> names;
    // Starts far above the depths of these small scenes, so the first hit passes the comparison.
    int lastDepth = 1 << 30;
    for (const platform::UiRaycastResult& hit : EventSystem::RaycastAll(point)) {
        names.push_back(hit.gameObject->name());
        EXPECT_LT(hit.depth, lastDepth) << "topmost first";
        EXPECT_EQ(hit.graphic->gameObject(), hit.gameObject);
        lastDepth = hit.depth;
    }
    return names;
}

// The path must exist, because the result of the lookup is used without a null check.
GameObject* ObjectAt(const std::string& path) { return test::RectOf(path)->gameObject(); }

// Popup (sorting order 1, first in the scene) over Hud:
//   Hud: Back (whole screen), Panel (100..400) with A (100..300), B (200..400) and Outside
//        (420..470 x 100..150, beyond the panel), Label (150..250, not a raycast target).
//   Popup: Dot (250..270).
class UiRaycast : public test::EngineTest {
protected:
    void SetUp() override {
        engine.SetScreenSize({540, 960});
        // Anchors at opposite corners with no size delta make the element as large as its parent,
        // here the whole 540 x 960 screen.
        const Json stretched = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
        const Json image = Json::array({test::ImageComponent()});
        // Positions count from the panel's lower left corner at (100, 100): B at (100, 100) covers
        // 200..400 on the screen, and Outside at x = 320 starts at 420, past the panel's edge at
        // 400.
        const Json panelChildren = Json::array({
            test::Element("A", test::FixedRect({0, 0}, {200, 200}), image),
            test::Element("B", test::FixedRect({100, 100}, {200, 200}), image),
            test::Element("Outside", test::FixedRect({320, 0}, {50, 50}), image),
        });
        // Label comes after Panel and so lies above it. If it took hits it would head the list at
        // (150, 150).
        const Json hud = test::CanvasObject(
            "Hud", Json::array({
                       test::Element("Back", stretched, image),
                       test::Element("Panel", test::FixedRect({100, 100}, {300, 300}), image, panelChildren),
                       test::Element("Label", test::FixedRect({150, 150}, {100, 100}),
                                     Json::array({{{"type", "Text"}, {"fields", {{"raycastTarget", false}}}}})),
                   }));
        const Json popup = test::CanvasObject(
            "Popup", Json::array({test::Element("Dot", test::FixedRect({250, 250}, {20, 20}), image)}),
            {{"sortingOrder", 1}});
        // Popup is loaded first on purpose: by scene order it would lie under Hud, so Dot can come
        // out on top only through its sorting order.
        test::LoadObjects(engine, Json::array({popup, hud}));
    }
};

struct PointCase {
    Vector2 point;
    std::vector<std::string> topmostFirst;
};

TEST_F(UiRaycast, ListsEveryElementUnderThePointTopmostFirst) {
    // Within a canvas a child lies above its parent and a later sibling above an earlier one. At
    // (255, 255) that gives B, A, Panel, Back, with Dot from the higher canvas ahead of them. At
    // (400, 400) both B and Panel end, so Back alone remains.
    const PointCase cases[] = {
        {{255, 255}, {"Dot", "B", "A", "Panel", "Back"}},  // the later canvas order wins over scene order
        {{150, 150}, {"A", "Panel", "Back"}},              // the label is not a raycast target
        {{350, 350}, {"B", "Panel", "Back"}},
        {{430, 120}, {"Outside", "Back"}},                 // a child beyond its parent is still hit there
        {{100, 100}, {"A", "Panel", "Back"}},              // min edges belong to the rectangle...
        {{400, 400}, {"Back"}},                            // ...max edges do not
        {{10, 950}, {"Back"}},
        {{-1, 10}, {}},                                    // off the screen
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(NamesAt(c.point), c.topmostFirst) << "at " << c.point.x << ", " << c.point.y;
    }
}

// The steps build on each other: each change stays in force for the checks after it, so their
// order matters.
TEST_F(UiRaycast, IgnoresInactiveDisabledAndNonTargetElements) {
    const Vector2 point{255, 255};
    // Switches off the image component alone; the object B stays active.
    ObjectAt("Hud/Panel/B")->GetComponent<platform::Image>()->SetEnabled(false);
    EXPECT_EQ(NamesAt(point), (std::vector<std::string>{"Dot", "A", "Panel", "Back"})) << "disabled image";

    ObjectAt("Hud/Panel/A")->GetComponent<platform::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(NamesAt(point), (std::vector<std::string>{"Dot", "Panel", "Back"})) << "not a raycast target";

    ObjectAt("Hud/Panel")->SetActive(false);
    EXPECT_EQ(NamesAt(point), (std::vector<std::string>{"Dot", "Back"})) << "inactive panel hides its children";

    // Dot's own object and image are left as they were, so its canvas alone takes it out of the
    // list.
    GameObject::Find("Popup")->GetComponent<platform::Canvas>()->SetEnabled(false);
    EXPECT_EQ(NamesAt(point), (std::vector<std::string>{"Back"})) << "disabled canvas";

    ObjectAt("Hud/Panel")->SetActive(true);
    // Showing the panel again does not undo the earlier steps: B's image is still disabled and A
    // is still no target, so just Panel returns.
    EXPECT_EQ(NamesAt(point), (std::vector<std::string>{"Panel", "Back"})) << "shown again";
}

TEST_F(UiRaycast, FollowsAnElementMovedThroughItsTransform) {
    // As a floating text slot is moved: its world position is set to a screen point.
    ObjectAt("Hud/Panel/Outside")->transform()->SetPosition({10, 900, 0});
    // No frame runs after the move, so the hit test has to use the new place at once. The 50 x 50
    // element now covers 10..60 x 900..950, still as a child of Panel.
    EXPECT_EQ(NamesAt({30, 920}), (std::vector<std::string>{"Outside", "Back"}));
    // The old place must be free again, or the element would be hit in two places.
    EXPECT_EQ(NamesAt({430, 120}), (std::vector<std::string>{"Back"}));
}

// Uses an engine of its own instead of the fixture, whose set-up would load the Hud and Popup
// scene.
TEST(UiRaycastSetup, ElementsThatCanNeverBeHitAreReportedAndIgnored) {
    // Declared before the engine, so it captures from the load onwards and is destroyed after the
    // engine.
    test::LogCapture log;
    platform::Engine engine;
    // Each object lacks one thing: Stray has a rectangle but no canvas above it, and Bare is below
    // a canvas but has no rectangle.
    test::LoadObjects(engine, Json::array({
                                  test::Element("Stray", test::FixedRect({0, 0}, {540, 960}), Json::array({test::ImageComponent()})),
                                  test::CanvasObject("Canvas", Json::array({{{"name", "Bare"},
                                                                             {"components", Json::array({test::ImageComponent()})}}})),
                              }));
    engine.RunFrame(test::kFrame);
    EXPECT_TRUE(log.Contains("Stray: Image is not below a Canvas")) << log.Text();
    EXPECT_TRUE(log.Contains("Canvas/Bare: Image has no RectTransform")) << log.Text();
    // (10, 10) is inside Stray's 540 x 960 rectangle, so an empty result shows it was left out and
    // not merely missed.
    EXPECT_TRUE(EventSystem::RaycastAll({10, 10}).empty());
}

}  // namespace

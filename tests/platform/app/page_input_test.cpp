// The page's touch, mouse and key events as the game sees them; no browser needed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/page_input.h"

namespace {

using platform::InputEvent;
using platform::Key;
using platform::PageInputTranslator;
using platform::Vector2;
using Type = InputEvent::Type;

// A 390 x 844 CSS pixel canvas on a screen of density 2.
const Vector2 kCss(390, 844), kPixels(780, 1688);

// A position is in canvas pixels counted from the bottom-left corner, while the scenarios send CSS
// pixels counted from the top-left. There is no key field, because these scenarios send pointer
// input alone.
struct Expected {
    Type type;
    Vector2 pixels;
};

struct Scenario {
    const char* name;
    // Feeds page events to a translator that already has its canvas size. Results are appended to
    // the vector, so one callback can make several calls and have the order of their output
    // checked as a whole.
    std::function<void(PageInputTranslator&, std::vector<InputEvent>&)> events;
    std::vector<Expected> expected;
};

void Check(const Scenario& scenario, const std::vector<InputEvent>& actual) {
    SCOPED_TRACE(scenario.name);
    // A wrong count ends this helper before the loop indexes `expected`, but the caller still goes
    // on to the next scenario. The count is also what catches an event that should have been
    // ignored.
    ASSERT_EQ(actual.size(), scenario.expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(actual[i].type, scenario.expected[i].type);
        EXPECT_FLOAT_EQ(actual[i].position.x, scenario.expected[i].pixels.x);
        EXPECT_FLOAT_EQ(actual[i].position.y, scenario.expected[i].pixels.y);
    }
}

TEST(PageInput, TouchesAndTheMouseBecomeOnePrimaryPointerInPixelsFromTheBottomLeft) {
    const std::vector<Scenario> scenarios = {
        {"a tap: CSS pixels times the density, y from the bottom",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // The density is 780 / 390 = 2, so x is 10 * 2 = 20. The y axis is flipped before
             // scaling: (844 - 44) * 2 = 1600.
             t.TouchStart(3, {10, 44}, out);
             t.TouchEnd(3, {10, 44}, out);
         },
         {{Type::PointerDown, {20, 1600}}, {Type::PointerUp, {20, 1600}}}},
        {"the first finger is the pointer; a second one's moves and lift are ignored",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // Finger 2 starts, moves and lifts while finger 1 is held, and adds nothing to the
             // output. Finger 1 still moves afterwards, so the lift of another finger must not end
             // the hold. Its lift at CSS y 844 is the bottom edge, which becomes pixel y 0.
             t.TouchStart(1, {100, 422}, out);
             t.TouchStart(2, {300, 100}, out);
             t.TouchMove(2, {310, 100}, out);
             t.TouchMove(1, {195, 422}, out);
             t.TouchEnd(2, {310, 100}, out);
             t.TouchEnd(1, {195, 844}, out);
         },
         {{Type::PointerDown, {200, 844}}, {Type::PointerMove, {390, 844}}, {Type::PointerUp, {390, 0}}}},
        {"after the first finger lifts, the next touch is the pointer",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             t.TouchStart(1, {0, 0}, out);
             t.TouchEnd(1, {0, 0}, out);
             // The new touch has another identifier, 9 instead of 1, so the first lift must free
             // the pointer for whichever finger comes next. The corner (390, 844) maps to (780,
             // 0).
             t.TouchStart(9, {390, 844}, out);
         },
         {{Type::PointerDown, {0, 1688}}, {Type::PointerUp, {0, 1688}}, {Type::PointerDown, {780, 0}}}},
        {"the mouse's main button is the pointer, other buttons are not",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // Buttons are numbered as in the DOM, where 0 is the main one. Button 2 goes down
             // before the main press and comes up during it, so its release must not end the main
             // button's hold.
             t.MouseDown(2, {50, 50}, out);
             t.MouseDown(0, {50, 50}, out);
             t.MouseUp(2, {60, 60}, out);
             t.MouseUp(0, {60, 60}, out);
         },
         {{Type::PointerDown, {100, 1588}}, {Type::PointerUp, {120, 1568}}}},
        {"the mouse is ignored while a finger is down",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // The finger is never lifted here, so its press is the whole output. The mouse press
             // is dropped, and its move and release have to be dropped with it or the game would
             // see the finger jump and lift.
             t.TouchStart(1, {10, 10}, out);
             t.MouseDown(0, {200, 200}, out);
             t.MouseMove({210, 200}, out);
             t.MouseUp(0, {210, 200}, out);
         },
         {{Type::PointerDown, {20, 1668}}}},
        {"a touch is ignored while the mouse button is held",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // The same rule the other way round: whichever device pressed first keeps the pointer
             // until its own release. The touch's end must not release the mouse.
             t.MouseDown(0, {10, 10}, out);
             t.TouchStart(1, {200, 200}, out);
             t.TouchEnd(1, {200, 200}, out);
             t.MouseUp(0, {10, 10}, out);
         },
         {{Type::PointerDown, {20, 1668}}, {Type::PointerUp, {20, 1668}}}},
        {"a release without a press (it began outside the page) is not a release",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             t.MouseUp(0, {10, 10}, out);
             t.TouchEnd(4, {10, 10}, out);
         },
         {}},
        {"hiding the page releases a held finger where it was last seen, once",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) {
             // The release carries the last moved position, CSS (20, 10), which is pixel (40,
             // 1668). The second ReleaseAll and the late TouchEnd find nothing held, so the game
             // gets a single PointerUp.
             t.TouchStart(1, {10, 10}, out);
             t.TouchMove(1, {20, 10}, out);
             t.ReleaseAll(out);
             t.ReleaseAll(out);
             t.TouchEnd(1, {30, 10}, out);
         },
         {{Type::PointerDown, {20, 1668}}, {Type::PointerMove, {40, 1668}}, {Type::PointerUp, {40, 1668}}}},
        {"nothing is held: releasing all sends nothing",
         [](PageInputTranslator& t, std::vector<InputEvent>& out) { t.ReleaseAll(out); },
         {}},
    };
    for (const Scenario& scenario : scenarios) {
        // A new translator per scenario, because some of them end with a pointer still held, and
        // that would block the presses of the next one.
        PageInputTranslator translator;
        translator.SetCanvas(kCss, kPixels);
        std::vector<InputEvent> events;
        scenario.events(translator, events);
        Check(scenario, events);
    }
}

TEST(PageInput, EventsBeforeTheCanvasHasASizeAreIgnored) {
    PageInputTranslator translator;
    std::vector<InputEvent> events;
    // With no canvas size there is no way to scale or flip a position. The press must also leave
    // nothing held, or it would block the first real press once the size is known.
    translator.TouchStart(1, {10, 10}, events);
    translator.MouseDown(0, {10, 10}, events);
    translator.MouseMove({10, 10}, events);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(translator.pointerHeld());
}

TEST(PageInput, ACanvasThatChangesSizeMapsLaterEventsToItsNewPixels) {
    PageInputTranslator translator;
    translator.SetCanvas(kCss, kPixels);
    std::vector<InputEvent> events;
    translator.TouchStart(1, {100, 100}, events);
    // The finger stays down across the change, and its next move uses the new size: x is 100 * 3 =
    // 300 and y is (390 - 100) * 3 = 870. The old canvas would have given 200 and 1488.
    translator.SetCanvas({844, 390}, {2532, 1170});  // turned to landscape on a density-3 screen
    translator.TouchMove(1, {100, 100}, events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(events[1].position.x, 300);
    EXPECT_FLOAT_EQ(events[1].position.y, 870);
}

TEST(PageInput, KeysByTheirDomNames) {
    struct Case {
        const char* key;
        bool modifier;
        // Empty for a key that is not passed to the game, which covers unknown names and a known
        // key pressed with a modifier.
        std::optional<Key> expected;
    };
    const Case cases[] = {
        {"r", false, Key::R},          {"R", false, Key::R},           {"r", true, std::nullopt},  // Ctrl+R reloads the page
        {" ", false, Key::Space},      {"Escape", false, Key::Escape}, {"Enter", false, Key::Enter},
        {"ArrowLeft", false, Key::Left}, {"ArrowRight", false, Key::Right}, {"ArrowUp", false, Key::Up},
        {"ArrowDown", false, Key::Down}, {"q", false, std::nullopt},   {"Shift", false, std::nullopt},
        {"", false, std::nullopt},     {"Esc", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes keep the empty name and the single space readable in a failure message.
        SCOPED_TRACE(std::string("key '") + c.key + "'" + (c.modifier ? " with a modifier" : ""));
        EXPECT_EQ(platform::PageKeyOf(c.key, c.modifier), c.expected);
    }
}

}  // namespace

// Buttons: a press and release on the same button fires the methods bound to it in content,
// the press stays visible to game code, and broken bindings stop the load with a clear message.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/core/clone.h"
#include "platform/core/registry.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_method.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "ui_test_support.h"

namespace {

using platform::Button;
using platform::GameObject;
using platform::InputEvent;
using platform::Json;
using platform::Vector2;
using ::testing::HasSubstr;

// Counts the calls its bound methods get, and the presses it sees in Update.
class UiProbe : public platform::Component {
public:
    void Tap() { calls.push_back("Tap"); }
    void Other() { calls.push_back("Other"); }
    // Adds at most one per frame, however many presses were queued for it, so the tally equals the
    // number of PointerDown events only while no frame holds two of them.
    void Update() override {
        if (platform::Input::pointerPressed()) ++pressesSeen;
    }
    // Kept in call order, so a comparison with a whole list checks order, repeats and absence at
    // once. Code listeners in the tests append here too.
    std::vector<std::string> calls;
    int pressesSeen = 0;
};
// The JSON below refers to these registrations by string: "UiProbe" as a component type,
// "UiProbe.Tap" and "UiProbe.Other" as methods. Renaming the class or a method means changing
// those strings as well.
REGISTER_COMPONENT(UiProbe);
REGISTER_METHOD(UiProbe, Tap);
REGISTER_METHOD(UiProbe, Other);

Json Binding(const std::string& target, const std::string& method) { return {{"target", target}, {"method", method}}; }

// Takes the whole onClick value unchecked, so the broken-binding cases can pass in something that
// is not even a list.
Json ButtonComponent(Json onClick) { return {{"type", "Button"}, {"fields", {{"onClick", std::move(onClick)}}}}; }

// Play: a button at 100..300 x 100..200 bound to Probe's Tap then Other. Cover: an image over
// its right half (250..300), drawn above it. Probe sits first, so its Update runs before the
// EventSystem's.
Json ButtonScene(Json onClick) {
    const Json probe = {{"name", "Probe"}, {"components", Json::array({{{"type", "UiProbe"}}})}};
    // Play and Cover are siblings, and Cover comes second in the array. That order puts it on top
    // where the two overlap, so swapping them would change which one a pointer at x 275 hits.
    const Json canvas = test::CanvasObject(
        "Canvas",
        Json::array({
            test::Element("Play", test::FixedRect({100, 100}, {200, 100}),
                          Json::array({test::ImageComponent(), ButtonComponent(std::move(onClick))})),
            test::Element("Cover", test::FixedRect({250, 100}, {50, 100}), Json::array({test::ImageComponent()})),
        }));
    const Json events = {{"name", "EventSystem"}, {"components", Json::array({{{"type", "EventSystem"}}})}};
    return Json::array({probe, canvas, events});
}

const Json kTapThenOther = Json::array({Binding("Probe", "UiProbe.Tap"), Binding("Probe", "UiProbe.Other")});

// One frame's pointer events.
using Frame = std::vector<InputEvent>;

struct PressCase {
    const char* name;
    // Each inner list is pushed in full before one frame runs. An empty list is a frame without
    // pointer events, which holds the press for longer.
    std::vector<Frame> frames;
    bool clicks;
};

// Inside Play and left of Cover, which starts at x 250.
const Vector2 kOnButton{150, 150};
// Same x as the point on the button, but y 400 is well past the button's edge at 200.
const Vector2 kElsewhere{150, 400};
// Inside the rectangles of both Play and Cover, so only the drawing order decides which of them
// gets the pointer.
const Vector2 kOnCover{275, 150};

// What counts is where the press and the release land, not the path between them: leaving the
// button and coming back still clicks, while arriving with the pointer already down does not. The
// last two cases put one end of the gesture on Cover, within Play's own rectangle, and expect no
// click.
const PressCase kPresses[] = {
    {"press then release inside", {{InputEvent::PointerDown(kOnButton)}, {}, {InputEvent::PointerUp(kOnButton)}}, true},
    {"press and release in one frame", {{InputEvent::PointerDown(kOnButton), InputEvent::PointerUp(kOnButton)}}, true},
    {"dragged out and back in",
     {{InputEvent::PointerDown(kOnButton)}, {InputEvent::PointerMove(kElsewhere)}, {InputEvent::PointerMove(kOnButton)},
      {InputEvent::PointerUp(kOnButton)}},
     true},
    {"released outside", {{InputEvent::PointerDown(kOnButton)}, {InputEvent::PointerUp(kElsewhere)}}, false},
    {"pressed outside, released inside",
     {{InputEvent::PointerDown(kElsewhere)}, {InputEvent::PointerMove(kOnButton)}, {InputEvent::PointerUp(kOnButton)}},
     false},
    {"pressed on the image drawn over it", {{InputEvent::PointerDown(kOnCover)}, {InputEvent::PointerUp(kOnCover)}},
     false},
    {"released on the image drawn over it", {{InputEvent::PointerDown(kOnButton)}, {InputEvent::PointerUp(kOnCover)}},
     false},
};

class UiButtonPress : public test::EngineTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(UiButtonPress, FiresOnlyOnAPressAndReleaseOnTheButton) {
    test::LoadObjects(engine, ButtonScene(kTapThenOther));
    auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
    int presses = 0;
    for (const Frame& frame : GetParam().frames) {
        for (const InputEvent& event : frame) {
            platform::InputOf(engine).Push(event);
            // Counts events while the probe counts frames. The two agree because no case has more
            // than one PointerDown in a frame.
            if (event.type == InputEvent::Type::PointerDown) ++presses;
        }
        Frames(1);
    }
    // One more frame without input, so a click fired late or a press seen twice would show up in
    // the checks.
    Frames(1);
    const std::vector<std::string> expected =
        GetParam().clicks ? std::vector<std::string>{"Tap", "Other"} : std::vector<std::string>{};
    EXPECT_EQ(probe->calls, expected) << "bound methods, in their listed order";
    EXPECT_EQ(probe->pressesSeen, presses) << "the UI leaves every press to the game";
}

INSTANTIATE_TEST_SUITE_P(UiPresses, UiButtonPress, ::testing::ValuesIn(kPresses), test::CaseNames{});

class UiButton : public test::EngineTest {
protected:
    // Press and release go into separate frames, so state changed before the call is in force for
    // the whole gesture.
    void Tap(Vector2 at) {
        platform::InputOf(engine).Push(InputEvent::PointerDown(at));
        Frames(1);
        platform::InputOf(engine).Push(InputEvent::PointerUp(at));
        Frames(1);
    }
};

TEST_F(UiButton, DoesNotFireWhileNotInteractableOrInactive) {
    test::LoadObjects(engine, ButtonScene(Json::array({Binding("Probe", "UiProbe.Tap")})));
    auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
    auto* button = test::RectOf("Canvas/Play")->GetComponent<Button>();

    button->SetInteractable(false);
    Tap(kOnButton);
    EXPECT_TRUE(probe->calls.empty()) << "not interactable";

    button->SetInteractable(true);
    // The press lands while the button is active and interactable, so only hiding it before the
    // release can hold the click back.
    platform::InputOf(engine).Push(InputEvent::PointerDown(kOnButton));
    Frames(1);
    button->gameObject()->SetActive(false);  // hidden between press and release, as a panel switch does
    platform::InputOf(engine).Push(InputEvent::PointerUp(kOnButton));
    Frames(1);
    EXPECT_TRUE(probe->calls.empty()) << "hidden before the release";

    button->gameObject()->SetActive(true);
    Tap(kOnButton);
    // Exactly one entry: the press interrupted by hiding leaves no click behind to fire later, and
    // the binding still works after the button was disabled and hidden.
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Tap"});
}

TEST_F(UiButton, CodeListenersRunAfterTheBoundMethods) {
    test::LoadObjects(engine, ButtonScene(Json::array({Binding("Probe", "UiProbe.Tap")})));
    auto* probe = GameObject::Find("Probe")->GetComponent<UiProbe>();
    auto* button = test::RectOf("Canvas/Play")->GetComponent<Button>();
    // Writes to the same list as the bound method, which makes the relative order visible. The
    // captured pointer stays valid because the probe's object lives through the tap.
    button->onClick().AddListener([probe] { probe->calls.push_back("listener"); });
    Tap(kOnButton);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Tap", "listener"}));
}

TEST_F(UiButton, ACloneCallsTheComponentsOfItsOwnTreeAndAGoneTargetIsReported) {
    // A popup template whose button calls the probe inside the same template.
    const Json popup = {{"name", "Popup"},
                        {"components", Json::array({{{"type", "RectTransform"}, {"fields", test::FixedRect({0, 0}, {100, 100})}},
                                                    test::ImageComponent(),
                                                    ButtonComponent(Json::array({Binding("Popup/Probe", "UiProbe.Tap")}))})},
                        {"children", Json::array({{{"name", "Probe"}, {"components", Json::array({{{"type", "UiProbe"}}})}}})}};
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    // Play gets an empty binding list here, so the popup's button is the only one that calls a
    // probe.
    documents.scene.json = {{"objects", ButtonScene(Json::array())}};
    documents.templates.push_back({"templates/Popup.json", popup});
    std::string error;
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;

    GameObject* clone = platform::Instantiate(engine.templates().Find("Popup"), GameObject::Find("Canvas")->transform());
    // (50, 50) lies in the popup's 0..100 square and outside Play, which starts at 100.
    Tap({50, 50});
    EXPECT_EQ(clone->transform()->Find("Probe")->gameObject()->GetComponent<UiProbe>()->calls,
              std::vector<std::string>{"Tap"});
    // The template's probe stays untouched, which shows that the clone's binding was redirected to
    // the copy and not left pointing at the original.
    EXPECT_TRUE(engine.templates().Find("Popup")->transform()->Find("Probe")->gameObject()->GetComponent<UiProbe>()->calls.empty());

    test::LogCapture log;
    platform::Destroy(clone->transform()->Find("Probe")->gameObject());
    // Runs a frame between the destroy and the tap, so the click comes in a later frame than the
    // destruction.
    Frames(1);
    Tap({50, 50});
    // The path names the clone by its place under Canvas, and the button itself is still there to
    // report the lost target.
    EXPECT_TRUE(log.Contains("Canvas/Popup: Button onClick: cannot call UiProbe.Tap on a destroyed object"))
        << log.Text();
}

struct BrokenBinding {
    const char* name;
    Json onClick;
    // Only a part of the error text. The object and field prefix is the same for all cases and is
    // checked separately.
    const char* message;
};

class UiButtonBinding : public test::EngineTest, public ::testing::WithParamInterface<BrokenBinding> {};

TEST_P(UiButtonBinding, BrokenBindingStopsTheLoadNamingTheObjectAndTheBinding) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = {{"objects", ButtonScene(GetParam().onClick)}};
    std::string error;
    EXPECT_FALSE(engine.LoadContent(documents, error));
    EXPECT_THAT(error, HasSubstr("scene.json: object 'Canvas/Play', component 'Button', field 'onClick'"));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
    // Probe comes before the faulty button in the scene array, yet it must not remain either: a
    // failed load leaves the scene empty.
    EXPECT_EQ(engine.scene().objectCount(), 0u) << "nothing half-loaded";
}

// Element numbers count from zero: in the first case the valid binding is element 0 and the
// misspelt one is element 1. That message stops at "(known: " so the test does not depend on which
// other methods are registered. Canvas in the second case does exist, which separates a missing
// component from a target that cannot be found.
const BrokenBinding kBrokenBindings[] = {
    {"unknown method", Json::array({Binding("Probe", "UiProbe.Tap"), Binding("Probe", "UiProbe.Tapp")}),
     "element 1: unknown UI method 'UiProbe.Tapp' (known: "},
    {"target without the component", Json::array({Binding("Canvas", "UiProbe.Tap")}),
     "object 'Canvas' has no UiProbe for 'UiProbe.Tap'"},
    {"target that is not there", Json::array({Binding("Nobody", "UiProbe.Tap")}), "reference 'Nobody' resolves to nothing"},
    {"no method", Json::array({{{"target", "Probe"}}}), "a binding needs \"method\""},
    {"no target", Json::array({{{"method", "UiProbe.Tap"}}}), "a binding needs \"target\""},
    {"unknown key", Json::array({{{"target", "Probe"}, {"method", "UiProbe.Tap"}, {"args", 1}}}), "unknown key 'args'"},
    {"a string instead of a binding", Json::array({"Probe:UiProbe.Tap"}), "element 0: expected {\"target\""},
    {"not a list", Binding("Probe", "UiProbe.Tap"), "expected a list"},
};

INSTANTIATE_TEST_SUITE_P(UiBindings, UiButtonBinding, ::testing::ValuesIn(kBrokenBindings), test::CaseNames{});

}  // namespace

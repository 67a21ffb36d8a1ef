// The order and conditions of component hooks across frames.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/core/clone.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/input/input_module.h"
#include "platform/input/scripted_input.h"
#include "support/engine_fixture.h"

namespace {

using platform::Component;
using platform::GameObject;
using test::Journal;
using ::testing::ElementsAre;

class Recorder : public Component {
public:
    // The default argument allows building one with or without a label. The label is taken here
    // because Awake can run before AddComponent returns, too early for a later assignment to show.
    explicit Recorder(std::string name = "r") : label(std::move(name)) {}
    void Fields(platform::FieldVisitor& f) override { f("label", label); }
    void Awake() override { Journal::Add(label + ".Awake"); }
    void OnEnable() override { Journal::Add(label + ".OnEnable"); }
    void Start() override { Journal::Add(label + ".Start"); }
    void FixedUpdate() override { Journal::Add(label + ".FixedUpdate"); }
    void Update() override { Journal::Add(label + ".Update"); }
    void LateUpdate() override { Journal::Add(label + ".LateUpdate"); }
    void OnDisable() override { Journal::Add(label + ".OnDisable"); }
    void OnDestroy() override { Journal::Add(label + ".OnDestroy"); }
    std::string label = "r";
};
REGISTER_COMPONENT(Recorder);

// Returns a plain pointer to a component that belongs to the object, so it must not be used once
// the object or the component is destroyed. On an active object the journal already holds two
// lines when this returns.
Recorder* AddRecorder(GameObject* object, const std::string& label) {
    return object->AddComponent<Recorder>(label);
}

class Lifecycle : public test::EngineTest {
protected:
    // The journal is reached through static calls and so outlives a single test; without the
    // clear, exact-list checks would also see lines from the test before.
    void SetUp() override { Journal::Clear(); }
};

TEST_F(Lifecycle, CreationPrecedesStartWhichRunsOnceBeforeTheFirstUpdate) {
    GameObject* object = GameObject::Create("a");
    AddRecorder(object, "a");  // added to a live object: Awake and OnEnable run at once
    EXPECT_THAT(Journal::Lines(), ElementsAre("a.Awake", "a.OnEnable"));
    Journal::Clear();
    Frames(2, 0.01f);  // 0.02 s in all: the second frame holds the one fixed step
    // The first frame banks 0.01 s, too little for a fixed step, so it gives Start, Update and
    // LateUpdate. The second brings the sum to 0.02 s, and its FixedUpdate comes before its
    // Update.
    EXPECT_THAT(Journal::Lines(), ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.FixedUpdate", "a.Update",
                                              "a.LateUpdate"));
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdateAndStartsWhenEnabledLater) {
    GameObject* object = GameObject::Create("a");
    Recorder* recorder = AddRecorder(object, "a");
    recorder->SetEnabled(false);
    // Adding the recorder to an active object has already written lines, so they are dropped to
    // leave only what the disabled frames produce.
    Journal::Clear();
    Frames(3);
    EXPECT_TRUE(Journal::Of("a.").empty()) << "a disabled component runs nothing";

    recorder->SetEnabled(true);
    Frames(1);
    // Start was held back through the three disabled frames and comes in the first enabled one,
    // ahead of Update. Awake is absent because it ran when the component was added.
    EXPECT_THAT(Journal::Lines(), ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(Lifecycle, DisabledComponentIsStillAwokenWithItsObject) {
    GameObject* object = GameObject::Create("a");
    // This must come before AddRecorder: on an active object the add itself would run Awake and
    // OnEnable.
    object->SetActive(false);
    Recorder* recorder = AddRecorder(object, "a");
    recorder->SetEnabled(false);
    EXPECT_TRUE(Journal::Lines().empty()) << "nothing runs on an inactive object";
    object->SetActive(true);
    // Awake depends on the object being active, while OnEnable also needs the component to be
    // enabled, so activation brings the first without the second.
    EXPECT_THAT(Journal::Lines(), ElementsAre("a.Awake"));
}

TEST_F(Lifecycle, ChildOfInactiveParentAwakesWhenTheParentActivates) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    // Deactivating the parent before the recorder is added keeps Awake pending on the child,
    // although the child itself is never switched off.
    parent->SetActive(false);
    AddRecorder(child, "c");
    Frames(2);
    EXPECT_TRUE(Journal::Lines().empty());
    // activeSelf is the object's own flag and ignores its ancestors; activeInHierarchy is false as
    // soon as one ancestor is inactive.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // No frame runs between SetActive and this check, so both hooks must run inside the SetActive
    // call, reaching down to the child.
    EXPECT_THAT(Journal::Lines(), ElementsAre("c.Awake", "c.OnEnable"));
    Journal::Clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("c.OnDisable", "c.OnEnable")) << "Awake runs once";
}

TEST_F(Lifecycle, DeactivatedBeforeItsFirstFrameStartsOnlyOnceActiveAgain) {
    GameObject* object = GameObject::Create("a");
    AddRecorder(object, "a");
    // Awake and OnEnable have run by now but Start has not, since it waits for a frame.
    // Deactivation must keep it pending, neither running it nor losing it.
    object->SetActive(false);
    Frames(2);
    EXPECT_TRUE(Journal::Of("a.Start").empty());
    object->SetActive(true);
    Frames(2);
    // Two active frames have passed, so a Start that repeated would give a second entry here.
    EXPECT_THAT(Journal::Of("a.Start"), ElementsAre("a.Start"));
}

TEST_F(Lifecycle, DestroyRunsDisableAndDestroyAtTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("p");
    AddRecorder(parent, "p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    AddRecorder(child, "c");
    Frames(1);
    // A Ref turns false once its object is gone, whereas the plain pointers would dangle. After
    // the next frame only the Refs may be examined.
    platform::Ref<GameObject> parentRef = parent;
    platform::Ref<GameObject> childRef = child;
    Journal::Clear();

    platform::Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_TRUE(parent->isDestroying());
    Frames(1);
    const std::vector<std::string> lines = Journal::Lines();
    // Guards the iterator arithmetic below: with fewer than four lines, end() - 4 would point
    // before the beginning.
    ASSERT_GE(lines.size(), 4u);
    // Only the tail is compared, because the frame's ordinary hooks come first. Every OnDisable
    // precedes every OnDestroy, and within each the parent goes before the child.
    EXPECT_THAT(std::vector<std::string>(lines.end() - 4, lines.end()),
                ElementsAre("p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"))
        << "after the frame's updates";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

// A component that deactivates another object (or itself) from its Update.
class Deactivator : public Component {
public:
    void Update() override {
        // The test covers both a target that was not set and one that has since been destroyed.
        if (target) target->SetActive(false);
    }
    platform::Ref<GameObject> target;
};
REGISTER_COMPONENT(Deactivator);

// Overrides only Update, beside components that override every hook and ones that override none.
class UpdateOnly : public Component {
public:
    explicit UpdateOnly(std::string name) : label(std::move(name)) {}
    void Update() override { Journal::Add(label + ".Update"); }
    std::string label;
};

// Writes nothing to the journal. It stands between the recording components to show that a member
// without hooks does not disturb the order of the others.
class Quiet : public Component {};

TEST_F(Lifecycle, EachHookReachesItsComponentsInJoiningOrderAcrossDestructionAndLateArrivals) {
    GameObject* object = GameObject::Create("a");
    object->AddComponent<Quiet>();
    AddRecorder(object, "r1");
    object->AddComponent<UpdateOnly>("u1");
    Recorder* doomed = AddRecorder(object, "r2");
    object->AddComponent<Quiet>();
    AddRecorder(object, "r3");
    // Gets every Start out of the way and uses up exactly one fixed step, 2 x 0.01 s, leaving no
    // remainder.
    Frames(2, 0.01f);
    Journal::Clear();
    // Destroys one component and leaves its object alive. The frame that follows is needed for the
    // removal to take effect, and its 0.02 s is again one whole step.
    platform::Destroy(doomed);
    Frames(1, 0.02f);
    GameObject* later = GameObject::Create("b");
    later->AddComponent<UpdateOnly>("u2");
    AddRecorder(later, "r4");
    // Also drops the Awake and OnEnable lines that r4 wrote on being added.
    Journal::Clear();
    Frames(2, 0.01f);
    // Each hook passes over all its components before the next hook begins. Only r4 still owes a
    // Start; r2 is gone without changing the order of the rest, and u2 and r4 follow at the end.
    // The fixed step falls in the second frame, when 0.01 + 0.01 s is reached.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("r4.Start", "r1.Update", "u1.Update", "r3.Update", "u2.Update",
                            "r4.Update", "r1.LateUpdate", "r3.LateUpdate", "r4.LateUpdate", "r1.FixedUpdate",
                            "r3.FixedUpdate", "r4.FixedUpdate", "r1.Update", "u1.Update", "r3.Update", "u2.Update",
                            "r4.Update", "r1.LateUpdate", "r3.LateUpdate", "r4.LateUpdate"));
}

TEST_F(Lifecycle, ComponentsDeactivatedDuringTheUpdatePassAreSkipped) {
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    first->AddComponent<Deactivator>()->target = second;
    AddRecorder(second, "second");  // updates after the deactivator: it is off by then
    Frames(1);
    EXPECT_TRUE(Journal::Of("second.Update").empty());
    EXPECT_THAT(Journal::Of("second.OnDisable"), ElementsAre("second.OnDisable"));
}

TEST_F(Lifecycle, ObjectMayDeactivateItselfInUpdate) {
    GameObject* self = GameObject::Create("self");
    AddRecorder(self, "self");
    // Added after the recorder on purpose: in the opposite order the object would be off before
    // the recorder's first Update, and the count below would be 0.
    self->AddComponent<Deactivator>()->target = self;
    Frames(3);
    EXPECT_FALSE(self->activeSelf());
    EXPECT_EQ(Journal::Of("self.Update").size(), 1u) << "the recorder ran before the deactivator, once";
}

// Makes a child object in Start: it must start in the same pass, before any Update.
class StartSpawner : public Component {
public:
    void Start() override {
        // The new object is active, so AddRecorder runs its Awake and OnEnable right here, inside
        // the spawner's own Start.
        GameObject* made = GameObject::Create("made");
        AddRecorder(made, "made");
    }
};
REGISTER_COMPONENT(StartSpawner);

TEST_F(Lifecycle, ObjectsMadeInStartStartInTheSameFrame) {
    GameObject::Create("spawner")->AddComponent<StartSpawner>();
    Frames(1);
    // The spawner writes nothing itself, so the list shows the new object alone going through a
    // full first frame.
    EXPECT_THAT(Journal::Lines(), ElementsAre("made.Awake", "made.OnEnable", "made.Start", "made.Update",
                                              "made.LateUpdate"));
}

TEST_F(Lifecycle, FindOfTypeAndTagSeeOnlyActiveObjects) {
    GameObject* a = GameObject::Create("a");
    a->SetTag("Player");
    Recorder* recorder = AddRecorder(a, "a");
    EXPECT_EQ(platform::FindObjectOfType<Recorder>(), recorder);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    // The object still exists and the pointer stays valid; it merely drops out of both searches.
    a->SetActive(false);
    EXPECT_EQ(platform::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

TEST_F(Lifecycle, ComponentLookupInChildrenHonoursInactiveFlag) {
    GameObject* root = GameObject::Create("root");
    GameObject* hidden = GameObject::Create("hidden");
    hidden->transform()->SetParent(root->transform());
    GameObject* leaf = GameObject::Create("leaf");
    leaf->transform()->SetParent(hidden->transform());
    Recorder* leafRecorder = AddRecorder(leaf, "leaf");
    // Switches off the middle of root, hidden, leaf. The leaf's own flag stays on, so the lookups
    // below must judge by the whole chain of parents.
    hidden->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), leafRecorder);
    EXPECT_TRUE(root->GetComponentsInChildren<Recorder>().empty());
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    // The path is relative to root and leaves out root's own name. Unlike the default component
    // lookup, Find reaches inactive objects.
    EXPECT_EQ(root->transform()->Find("hidden/leaf"), leaf->transform());
    EXPECT_EQ(root->transform()->GetChild(0), hidden->transform());
}

TEST_F(Lifecycle, ReloadKeepsObjectsMarkedToSurvive) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = platform::Json::parse(R"({"objects":[{"name":"level"}]})");
    std::string error;
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    GameObject* keeper = GameObject::Create("keeper");
    AddRecorder(keeper, "keeper");
    platform::DontDestroyOnLoad(keeper);
    // A Ref to this particular object, not to its name: after the reload it reads false even
    // though a new object called "level" exists.
    platform::Ref<GameObject> level = GameObject::Find("level");
    ASSERT_TRUE(level);

    engine.LoadScene(0);
    Frames(1);
    EXPECT_FALSE(level) << "the old scene's objects are gone";
    EXPECT_NE(GameObject::Find("level"), nullptr) << "and the scene is built anew";
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_TRUE(Journal::Of("keeper.OnDestroy").empty());
}

}  // namespace

namespace {

// Reads the frame's input the way game code does.
class PointerProbe : public platform::Component {
public:
    void Update() override {
        // The frame number in each line shows when the event was seen, and a flag that stayed true
        // while the pointer was held would add further lines.
        if (platform::Input::pointerPressed()) Journal::Add("pressed@" + std::to_string(platform::Time::frameCount()));
        if (platform::Input::pointerReleased()) Journal::Add("released@" + std::to_string(platform::Time::frameCount()));
        if (platform::Input::KeyPressed(platform::Key::R)) Journal::Add("R@" + std::to_string(platform::Time::frameCount()));
    }
};
REGISTER_COMPONENT(PointerProbe);

TEST_F(Lifecycle, ScriptedInputReachesUpdatesOnItsFrames) {
    // Each line begins with the frame it applies to, followed by the action and its arguments.
    auto script = platform::ScriptedInput::Parse("1 down 0.5 0.25\n3 up\n4 key R\n", "taps.txt");
    ASSERT_TRUE(script.Ok()) << script.error;
    platform::SetInputSource(engine, &*script.input);
    GameObject::Create("probe")->AddComponent<PointerProbe>();
    // Frames count from 0, so six of them cover 0 to 5 and leave one after the last scripted
    // event.
    Frames(6);
    EXPECT_THAT(Journal::Lines(), ElementsAre("pressed@1", "released@3", "R@4"));
    // The position outlasts the release at frame 3. The numbers fit a 540 by 960 viewport: 0.5 x
    // 540 = 270 and 0.25 x 960 = 240.
    EXPECT_EQ(platform::Input::pointerPosition(), platform::Vector2(270, 240)) << "viewport units to pixels";
    // The engine was given a pointer into the local script, so it must let go before the script is
    // destroyed at the end of the test.
    platform::SetInputSource(engine, nullptr);
}

}  // namespace

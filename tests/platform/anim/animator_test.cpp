// The animator's state machine: triggers, conditions, blend trees, cross-fades, state
// behaviour hooks, Play, exit times, layers, and what a disabled animator does (nothing).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "anim_test_support.h"
#include "platform/anim/state_behaviour.h"
#include "platform/core/clone.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "support/log_capture.h"

namespace {

using anim_test::AnimatorTest;
using anim_test::HoldClip;
using anim_test::kStep;
using platform::Animator;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Writes "enter State" and "exit State" lines as the hooks run.
std::vector<std::string>& Hooks() {
    static std::vector<std::string> lines;
    return lines;
}

class HookRecorder : public platform::StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const platform::AnimatorStateInfo& state, int) override {
        Hooks().push_back("enter " + std::string(state.name));
    }
    void OnStateExit(Animator&, const platform::AnimatorStateInfo& state, int) override {
        Hooks().push_back("exit " + std::string(state.name));
    }
};
REGISTER_STATE_BEHAVIOUR(HookRecorder);

// Counts the animation events that call it.
class EventCounter : public platform::Component {
public:
    void Count() { ++count; }
    void TurnOff() { gameObject()->GetComponent<Animator>()->SetEnabled(false); }
    int count = 0;
};
REGISTER_COMPONENT(EventCounter);
REGISTER_METHOD(EventCounter, Count);
REGISTER_METHOD(EventCounter, TurnOff);

// Idle holds the bone at x = 1, Run at x = 3, Jump at x = 2 for a quarter second.
constexpr const char* kLocomotion = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Jump", "type": "trigger"},
                 {"name": "Speed", "type": "float", "default": 0}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "One", "behaviours": ["HookRecorder"]},
               {"name": "Run", "clip": "Three", "behaviours": ["HookRecorder"]},
               {"name": "Jump", "clip": "TwoBriefly", "behaviours": ["HookRecorder"]}],
    "machines": [{"name": "GetUp", "states": [{"name": "FromBack", "clip": "Ramp"}]}],
    "transitions": [
      {"from": "*", "to": "Jump", "conditions": [{"parameter": "Jump"}]},
      {"from": "Jump", "to": "Idle", "exitTime": 1},
      {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "equals": true}], "duration": 0.25},
      {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "equals": false}]},
      {"from": "GetUp.FromBack", "to": "Idle", "exitTime": 1}]}]})";

class AnimatorStates : public AnimatorTest {
protected:
    void SetUp() override {
        Hooks().clear();
        AddClip("One", HoldClip(1));
        AddClip("Three", HoldClip(3, 0.5f));
        AddClip("TwoBriefly", HoldClip(2, 0.25f, false));
        AddClip("Ramp", platform::Json::parse(R"({"length": 2, "bones": {"Bone":
                                                   {"position": [[0, [0, 0, 0]], [2, [10, 0, 0]]]}}})"));
        AddController("Locomotion", kLocomotion);
        animator = MakeRig("Locomotion");
    }
    bool InState(const char* name) { return animator->GetCurrentAnimatorStateInfo(0).IsName(name); }
    Animator* animator = nullptr;
};

TEST_F(AnimatorStates, ATriggerFiresItsTransitionOnceAndIsConsumed) {
    Frames(1);
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetBool("Jump"));
    Frames(1);
    EXPECT_TRUE(InState("Jump"));
    EXPECT_FLOAT_EQ(BoneX(), 2);
    EXPECT_FALSE(animator->GetBool("Jump")) << "the transition that fired clears the trigger";

    Frames(20);  // the quarter-second jump ends by exit time and nothing sends it back
    EXPECT_TRUE(InState("Idle"));
    EXPECT_FLOAT_EQ(BoneX(), 1);
    EXPECT_EQ(std::count(Hooks().begin(), Hooks().end(), "enter Jump"), 1);
}

TEST_F(AnimatorStates, ABoolConditionHoldsTheStateWhileItIsTrue) {
    animator->SetBool("Run", true);
    Frames(5);  // the 0.25 s cross-fade to Run is over
    for (int frame = 0; frame < 100; ++frame) {
        Frames(1);
        ASSERT_TRUE(InState("Run")) << "frame " << frame;
        ASSERT_FLOAT_EQ(BoneX(), 3) << "frame " << frame;
    }
    animator->SetBool("Run", false);
    Frames(1);
    EXPECT_TRUE(InState("Idle"));
    EXPECT_FLOAT_EQ(BoneX(), 1);
}

TEST_F(AnimatorStates, ACrossFadeBlendsTheTwoStatesOverItsDuration) {
    animator->SetBool("Run", true);
    const float expected[] = {1, 1.5f, 2, 2.5f, 3};  // fires in the first frame, 0.25 s at 1/16 s a frame
    for (float x : expected) {
        Frames(1);
        EXPECT_FLOAT_EQ(BoneX(), x);
    }
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(InState("Run"));
}

TEST_F(AnimatorStates, ExitHooksRunWhenTheStateIsLeftByTransitionOrByPlay) {
    Frames(1);
    animator->SetBool("Run", true);
    Frames(2);
    EXPECT_THAT(Hooks(), ElementsAre("enter Idle", "enter Run")) << "Idle plays on while the fade runs";
    Frames(3);
    EXPECT_THAT(Hooks(), ElementsAre("enter Idle", "enter Run", "exit Idle"));

    Hooks().clear();
    animator->Play("Idle");
    Frames(1);  // Run is still true, so a new fade to Run begins at once
    EXPECT_THAT(Hooks(), ElementsAre("exit Run", "enter Idle", "enter Run"));

    Hooks().clear();
    animator->Play("Jump");
    Frames(1);  // cutting the fade short leaves both of its states
    EXPECT_THAT(Hooks(), ElementsAre("exit Idle", "exit Run", "enter Jump"));
}

TEST_F(AnimatorStates, PlayBeforeTheFirstFrameSkipsTheDefaultState) {
    animator->Play("Jump");
    Frames(1);
    EXPECT_THAT(Hooks(), ElementsAre("enter Jump"));
}

TEST_F(AnimatorStates, PlayStartsAStateAtANormalisedTime) {
    Frames(1);
    animator->Play("GetUp.FromBack", 0, 0.5f);
    EXPECT_TRUE(InState("Idle")) << "Play takes effect at the next evaluation";
    Frames(1);
    EXPECT_TRUE(InState("GetUp.FromBack"));
    EXPECT_TRUE(InState("FromBack"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(BoneX(), 5) << "half way along the 0-to-10 ramp";
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 5 + 10 * kStep / 2);

    animator->Play("FromBack");  // a unique short name will do
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 0);
}

TEST_F(AnimatorStates, UnknownStatesAndParametersAreReportedOnceAndChangeNothing) {
    test::LogCapture log;
    Frames(1);
    animator->Play("Fly");
    animator->Play("Idle", 3);
    animator->SetFloat("Sped", 1);
    animator->SetFloat("Sped", 2);
    animator->SetFloat("Run", 1);
    EXPECT_FALSE(animator->GetBool("Speed"));
    Frames(1);
    EXPECT_TRUE(InState("Idle"));
    const std::string text = log.Text();
    EXPECT_THAT(text, HasSubstr("Animator on 'rig': Play: controller 'Locomotion' has no state 'Fly' in layer 'Base'"));
    EXPECT_THAT(text, HasSubstr("has no layer 3"));
    EXPECT_THAT(text, HasSubstr("has no parameter 'Sped' (parameters: Run, Jump, Speed)"));
    EXPECT_THAT(text, HasSubstr("parameter 'Run' is a bool, not a float"));
    EXPECT_THAT(text, HasSubstr("parameter 'Speed' is a float, not a bool"));
    EXPECT_EQ(log.lines().size(), 5u) << text;
}

TEST_F(AnimatorStates, ADisabledAnimatorLeavesThePoseToOthers) {
    Frames(2);
    const float timeBefore = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animator->SetEnabled(false);
    bone->SetLocalPosition({7, 0, 0});  // as the ragdoll would move it
    animator->SetBool("Run", true);
    Frames(10);
    EXPECT_FLOAT_EQ(BoneX(), 7);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, timeBefore);

    animator->SetEnabled(true);
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 1) << "enabled again, it picks up where it stood";
}

TEST_F(AnimatorStates, ABoneTheClipsLeaveAloneRestsAtItsStartingPose) {
    AddClip("Still", platform::Json::parse(R"({"length": 1, "bones": {"Bone": {"rotation": [[0, [30, 0, 0]]]}}})"));
    AddController("Mixed", R"({"parameters": [{"name": "Still", "type": "bool"}],
      "layers": [{"name": "Base", "defaultState": "Moved",
        "states": [{"name": "Moved", "clip": "One"}, {"name": "Still", "clip": "Still"}],
        "transitions": [{"from": "Moved", "to": "Still", "conditions": [{"parameter": "Still", "equals": true}]}]}]})");
    animator->SetController("Mixed");
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 1);
    animator->SetBool("Still", true);
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 0.25f) << "the clip now playing does not move the bone, so it rests";
}

// A bone destroyed during play is left alone from then on, and so is whatever object comes to
// stand where it stood in memory.
TEST_F(AnimatorStates, ABoneDestroyedDuringPlayIsNeverWrittenAgain) {
    Frames(2);
    EXPECT_FLOAT_EQ(BoneX(), 1);
    platform::Destroy(bone->gameObject());
    bone = nullptr;
    Frames(1);  // gone at the end of this frame
    std::vector<platform::Transform*> newcomers;
    for (int i = 0; i < 8; ++i) {
        newcomers.push_back(platform::GameObject::Create("Newcomer")->transform());
        newcomers.back()->SetLocalPosition({5, 0, 0});
    }
    Frames(3);
    for (const platform::Transform* newcomer : newcomers) EXPECT_FLOAT_EQ(newcomer->localPosition().x, 5);
}

// Bones are bound in a walk of the rig, depth first in child order: of two bones of one name
// the first met is animated, and a character carried along keeps its own bones to itself.
TEST_F(AnimatorStates, TheFirstBoneOfANameInTheRigIsBoundAndACarriedCharactersAreNot) {
    auto* root = platform::GameObject::Create("walker");
    auto child = [](const char* name, platform::Transform* parent) {
        platform::Transform* t = platform::GameObject::Create(name)->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition({0.5f, 0, 0});
        return t;
    };
    platform::Transform* rider = child("rider", root->transform());
    rider->gameObject()->AddComponent<Animator>()->SetEnabled(false);  // still the rider's, though idle
    platform::Transform* riderBone = child("Bone", rider);
    platform::Transform* hips = child("Hips", root->transform());
    platform::Transform* deepBone = child("Bone", hips);
    platform::Transform* laterBone = child("Bone", root->transform());
    root->AddComponent<Animator>()->SetController("Locomotion");
    Frames(1);
    EXPECT_FLOAT_EQ(deepBone->localPosition().x, 1) << "first of its name in the walk";
    EXPECT_FLOAT_EQ(laterBone->localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(riderBone->localPosition().x, 0.5f) << "belongs to the carried character";
}

// One loop of a second; the way out is open once a cycle, at half way.
TEST_F(AnimatorStates, ALoopingStateOffersItsExitTimeOncePerCycle) {
    AddController("Loop", R"({"parameters": [{"name": "Go", "type": "bool"}],
      "layers": [{"name": "Base", "defaultState": "Loop",
        "states": [{"name": "Loop", "clip": "One"}, {"name": "Out", "clip": "Three"}],
        "transitions": [{"from": "Loop", "to": "Out", "exitTime": 0.5,
                         "conditions": [{"parameter": "Go", "equals": true}]}]}]})");
    animator->SetController("Loop");
    Frames(13);  // normalised time 0.75: this cycle's exit has passed
    animator->SetBool("Go", true);
    Frames(11);  // 1.4375
    EXPECT_TRUE(InState("Loop"));
    Frames(1);  // 1.5
    EXPECT_TRUE(InState("Out"));
}

struct BlendCase {
    float hangCount;
    float x;       // position mixed from the children at 0 (x = 1) and 1 (x = 3)
    float length;  // cycle of the mix: the children last 1 s and 0.5 s
};

TEST_F(AnimatorStates, ABlendTreeWeighsItsNeighbouringChildren) {
    AddController("Blend", R"({"parameters": [{"name": "HangCount", "type": "float"}],
      "layers": [{"name": "Base", "defaultState": "Run",
        "states": [{"name": "Run", "blendTree": {"parameter": "HangCount",
                    "children": [{"threshold": 0, "clip": "One"}, {"threshold": 1, "clip": "Three"}]}}]}]})");
    animator->SetController("Blend");
    const BlendCase cases[] = {{0, 1, 1}, {0.5f, 2, 0.75f}, {1, 3, 0.5f}, {0.05f, 1.1f, 0.975f}, {-1, 1, 1}, {2, 3, 0.5f}};
    for (const BlendCase& c : cases) {
        animator->SetFloat("HangCount", c.hangCount);
        Frames(1);
        EXPECT_NEAR(BoneX(), c.x, 1e-5f) << "HangCount " << c.hangCount;
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).length, c.length, 1e-5f) << "HangCount " << c.hangCount;
    }
}

TEST_F(AnimatorStates, AHigherLayerOverridesTheBonesItAnimatesByItsWeight) {
    AddController("Layers", R"({"layers": [
        {"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "One"}]},
        {"name": "Arms", "weight": 0.5, "defaultState": "Wave", "states": [{"name": "Wave", "clip": "Three"}]}]})");
    animator->SetController("Layers");
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 2);
}

// Rigs that play the same state at the same time share one sampled pose; each must still end
// up with exactly the pose it would have alone: its own rest pose where the state's clip does
// not reach, its own time when it started later.
TEST_F(AnimatorStates, RigsInTheSameStateAtTheSameTimeEachGetTheirOwnPose) {
    AddClip("Sway", platform::Json::parse(R"({"length": 1, "loop": true, "bones": {"Bone":
                                           {"rotation": [[0, [0, 0, 0]], [0.5, [0, 40, 0]], [1, [0, 0, 0]]]}}})"));
    // The other state moves the bone, so while it sways its position is its rest position.
    AddController("Swaying", R"({"layers": [{"name": "Base", "defaultState": "Sway",
      "states": [{"name": "Sway", "clip": "Sway"}, {"name": "Shifted", "clip": "One"}]}]})");
    struct Rig {
        Animator* animator;
        platform::Transform* bone;
    };
    const auto rig = [&](float restX) {
        Animator* made = MakeRig("Swaying");
        bone->SetLocalPosition({restX, 0, 0});
        return Rig{made, bone};
    };
    const Rig first = rig(0.25f), twin = rig(0.25f), otherRest = rig(0.75f);
    Frames(3);
    const Rig late = rig(0.25f);
    Frames(1);
    const Rig alone = rig(0.25f);  // evaluated below on its own, outside the module's pass
    for (int i = 0; i < 4; ++i) alone.animator->Evaluate(kStep);

    EXPECT_EQ(first.bone->localRotation(), alone.bone->localRotation()) << "as sampled alone";
    EXPECT_EQ(twin.bone->localRotation(), first.bone->localRotation());
    EXPECT_EQ(otherRest.bone->localRotation(), first.bone->localRotation());
    EXPECT_FLOAT_EQ(otherRest.bone->localPosition().x, 0.75f) << "its own rest pose, not the twins'";
    EXPECT_FLOAT_EQ(first.bone->localPosition().x, 0.25f);
    EXPECT_NE(late.bone->localRotation(), first.bone->localRotation()) << "a rig that started later is elsewhere";
    const platform::Quaternion firstThen = first.bone->localRotation();
    Frames(3);
    EXPECT_EQ(late.bone->localRotation(), firstThen) << "three frames later it is where the first was";
}

}  // namespace

namespace {

// A clip's events call their method on the animator's object when playback passes their time.
class AnimationEvents : public AnimatorTest {
protected:
    // A rig of its own playing a 0.5 s clip with these events.
    void Play(bool loop, const std::string& events) {
        const std::string name = "Clip" + std::to_string(++made_);
        platform::Json clip = HoldClip(1, 0.5f, loop);
        clip["events"] = platform::Json::parse(events);
        AddClip(name, clip);
        AddController(name, R"({"layers": [{"name": "Base", "defaultState": "S", "states": [{"name": "S", "clip": ")" +
                                name + R"("}]}]})");
        animator = MakeRig(name);
        counter = animator->gameObject()->AddComponent<EventCounter>();
    }
    Animator* animator = nullptr;
    EventCounter* counter = nullptr;

private:
    int made_ = 0;
};

TEST_F(AnimationEvents, AnEventFiresWhenPlaybackPassesItsTime) {
    struct Case {
        bool loop;
        float time;   // [Units: s] of the event, in a 0.5 s clip
        int frames;   // of kStep seconds
        int calls;
    };
    const Case cases[] = {
        {false, 0.25f, 3, 0},  // 0.125 s in: not yet (the first frame shows the entry time)
        {false, 0.25f, 5, 1},  // 0.25 s in: exactly on time
        {false, 0.5f, 40, 1},  // at the end of a clip that plays once: once, however long it holds
        {true, 0.25f, 40, 5},  // a looping clip: once a round (39 steps of 0.0625 s = 4.9 rounds)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " time " << c.time << " frames " << c.frames);
        Play(c.loop, "[{\"time\": " + std::to_string(c.time) + ", \"method\": \"EventCounter.Count\"}]");
        Frames(c.frames);
        EXPECT_EQ(counter->count, c.calls);
    }
}

TEST_F(AnimationEvents, AMethodThatTurnsTheAnimatorOffEndsTheRestOfThatFramesEvents) {
    Play(false, R"([{"time": 0.125, "method": "EventCounter.TurnOff"}, {"time": 0.125, "method": "EventCounter.Count"}])");
    Frames(6);
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(counter->count, 0);
}

TEST_F(AnimationEvents, AnEventWithNoComponentToCallIsAWarningNotACrash) {
    test::LogCapture log;
    Play(false, R"([{"time": 0.125, "method": "EventCounter.Count"}])");
    platform::Destroy(counter);
    Frames(6);
    EXPECT_THAT(log.Text(), HasSubstr("animation event 'EventCounter.Count' on 'rig' finds no component to call"));
}

}  // namespace

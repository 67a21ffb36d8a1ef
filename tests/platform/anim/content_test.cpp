// The game's own controllers, clips and rigs: they load, every bone a controller animates is
// in its rig, the humanoid bones resolve, and the states the game relies on behave as it
// expects (how long the jump holds, where the get-ups lead).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "support/log_capture.h"
#include "support/frame_step.h"

namespace {

namespace fs = std::filesystem;
using platform::Animator;
using platform::AnimatorParameterType;
using platform::GameObject;
using platform::HumanBodyBones;

// The build supplies the macro, so these tests read the content in the source tree and an edit
// there is tested without a copy step.
const fs::path kContent = STAIRRUN_SOURCE_CONTENT_DIR;
using test::kFrame;

// The state behaviours the controllers name are game classes; until the game's own are
// linked in, these empty ones stand in so the controllers load.
void StandInForGameBehaviours() {
    // Add a name here when a controller starts to use another behaviour that isn't linked in; an
    // unregistered one is logged, and the tests that expect an empty log would fail.
    for (const char* name : {"JumpDown"}) {
        auto& registry = platform::StateBehaviourRegistry::Instance();
        // SetUp runs before every test but the registry is shared by the whole process, so from
        // the second test on the name is already there. The check also leaves a real class in
        // place once one is registered.
        if (registry.Find(name)) continue;
        registry.Register(name, []() -> std::unique_ptr<platform::StateMachineBehaviour> {
            return std::make_unique<platform::StateMachineBehaviour>();
        });
    }
}

// Works for a container whose elements compare with std::string, such as the name lists used here.
template <class Container>
bool Has(const Container& container, const std::string& value) {
    return std::find(container.begin(), container.end(), value) != container.end();
}

// Returns names without folder or extension, the form the library takes: `Player.json` becomes
// `Player`. Subfolders aren't searched.
std::vector<std::string> AssetNames(const char* folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kContent / "anim" / folder)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified; sorting makes the load order, and so the order of failures,
    // the same on each machine.
    std::sort(names.begin(), names.end());
    return names;
}

class AnimContent : public ::testing::Test {
protected:
    // Runs after the engine member is built but before the test body loads a controller, which is
    // when the behaviours are looked up.
    void SetUp() override { StandInForGameBehaviours(); }

    // Builds templates/<name>.json into the scene.
    GameObject* Spawn(const std::string& name) {
        const fs::path path = kContent / "templates" / (name + ".json");
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        platform::Json json;
        std::string error;
        // EXPECT, since ASSERT can't be used in a function that returns a value. After a failure
        // `root` stays null and the caller gets null.
        EXPECT_TRUE(platform::ParseJsonDocument(text.str(), path.string(), json, error)) << error;
        // Holds the new objects until Adopt takes them over; `root` just points at one of them.
        platform::ObjectSet objects;
        GameObject* root = nullptr;
        EXPECT_TRUE(platform::BuildObjectTree(json, path.string(), nullptr, objects, root, error)) << error;
        if (!root) return nullptr;
        return engine.scene().Adopt(std::move(objects), root);
    }

    // Steps whole frames until at least `seconds` have passed, so it may run past the time asked
    // for by up to a frame.
    float Run(float seconds) {
        float elapsed = 0;
        while (elapsed < seconds) {
            engine.RunFrame(kFrame);
            elapsed += kFrame;
        }
        return elapsed;
    }

    static platform::EngineOptions ContentOptions() {
        platform::EngineOptions options;
        options.contentDir = kContent;
        return options;
    }
    // GoogleTest builds a new fixture for each test, so each starts with its own engine, scene and
    // animation library.
    platform::Engine engine{ContentOptions()};
};

// The names come from the folders, so a new clip or controller is tested without a change here.
TEST_F(AnimContent, EveryControllerAndClipLoads) {
    test::LogCapture log;
    auto& library = engine.Module<platform::AnimationSystem>().library();
    const auto clips = AssetNames("clips");
    const auto controllers = AssetNames("controllers");
    // Without this, an empty folder would give empty lists and the loops below would pass with
    // nothing checked.
    for (const char* needed : {"Enemy", "Player"}) EXPECT_TRUE(Has(controllers, needed)) << needed;
    for (const std::string& name : clips) EXPECT_NE(library.Clip(name), nullptr) << name;
    for (const std::string& name : controllers) EXPECT_NE(library.Controller(name), nullptr) << name;
    // A non-null result isn't enough: a controller with an unknown behaviour still loads and
    // merely logs it.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(AnimContent, RigsHaveEveryBoneTheirControllerAnimatesAndTheHumanBones) {
    for (const char* rig : {"PlayerRig", "EnemyRig"}) {
        test::LogCapture log;
        GameObject* root = Spawn(rig);
        ASSERT_NE(root, nullptr) << rig;
        Animator* animator = root->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr) << rig;
        const platform::AnimatorController* controller = animator->controller();
        ASSERT_NE(controller, nullptr) << rig;
        // Checks the bones that the controller's clips use; the loop after it checks the humanoid
        // set, whether or not a clip moves them.
        for (const platform::BoneSlot& slot : controller->bones()) {
            EXPECT_NE(animator->FindBone(slot.bone), nullptr) << rig << " lacks " << slot.bone;
        }
        // Goes through the enum by number, which relies on its values running from 0 to
        // kHumanBoneCount - 1 without gaps.
        for (int bone = 0; bone < platform::kHumanBoneCount; ++bone) {
            EXPECT_NE(animator->GetBoneTransform(static_cast<HumanBodyBones>(bone)), nullptr)
                << rig << " lacks " << platform::HumanBoneName(static_cast<HumanBodyBones>(bone));
        }
        // Half a second of frames brings out messages that are logged while animating and not at
        // load.
        Run(0.5f);
        EXPECT_EQ(log.Text(), "") << rig;
    }
}

// Looks the parameter up by hash, as game code does, and then compares its type.
void ExpectParameter(const platform::AnimatorController& controller, const char* name, AnimatorParameterType type) {
    const int index = controller.FindParameter(Animator::StringToHash(name));
    // Stops a negative index from being cast to a huge size_t. ASSERT leaves just this helper, so
    // the caller goes on to its next parameter.
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(controller.parameters()[static_cast<size_t>(index)].type, type) << name;
}

TEST_F(AnimContent, ControllersHaveTheParametersAndStatesTheGameDrives) {
    auto& library = engine.Module<platform::AnimationSystem>().library();
    const auto player = library.Controller("Player");
    ASSERT_NE(player, nullptr);
    ExpectParameter(*player, "Run", AnimatorParameterType::Bool);
    ExpectParameter(*player, "HangCount", AnimatorParameterType::Float);
    ExpectParameter(*player, "Jump", AnimatorParameterType::Trigger);
    ExpectParameter(*player, "Dance", AnimatorParameterType::Trigger);
    const int jump = player->FindState(0, Animator::StringToHash("Jump"));
    ASSERT_GE(jump, 0);
    EXPECT_TRUE(Has(player->layers()[0].states[static_cast<size_t>(jump)].behaviourNames, "JumpDown"));

    const auto enemy = library.Controller("Enemy");
    ASSERT_NE(enemy, nullptr);
    ExpectParameter(*enemy, "Run", AnimatorParameterType::Bool);
    ExpectParameter(*enemy, "Hang", AnimatorParameterType::Trigger);
    // A state inside a machine is found by machine and state name joined with a dot.
    EXPECT_GE(enemy->FindState(0, Animator::StringToHash("GetUp.GetUpFromBelly")), 0);
    EXPECT_GE(enemy->FindState(0, Animator::StringToHash("GetUp.GetUpFromBack")), 0);
}

TEST_F(AnimContent, ThePlayerCarriesTwentyHangPointsOverBackShouldersArmsAndLegs) {
    GameObject* root = Spawn("PlayerRig");
    ASSERT_NE(root, nullptr);
    std::set<std::string> names;
    std::set<std::string> carriers;
    // Walks the whole rig with a stack instead of recursion. The order of visits doesn't matter,
    // because the results go into sets.
    std::vector<platform::Transform*> pending{root->transform()};
    while (!pending.empty()) {
        platform::Transform* at = pending.back();
        pending.pop_back();
        // rfind with position 0 can match just at the start, so this tests for the prefix.
        if (at->gameObject()->name().rfind("HangPoint_", 0) == 0) {
            // `second` is false when the name was already in the set, so two points with one name
            // fail here and count once below.
            EXPECT_TRUE(names.insert(at->gameObject()->name()).second) << "twice: " << at->gameObject()->name();
            carriers.insert(at->parent()->gameObject()->name());
        }
        pending.insert(pending.end(), at->children().begin(), at->children().end());
    }
    EXPECT_GE(names.size(), 20u) << "twenty hanging enemies must fit to empty the health bar";
    for (const char* bone : {"Chest", "Spine", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm",
                             "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg"}) {
        EXPECT_TRUE(carriers.count(bone)) << "no hang point on " << bone;
    }
}

// Steering comes back only when the jump state is left, so it must outlast the 1.1 s jump
// down, and not by much: the runner stands still in between.
TEST_F(AnimContent, TheJumpStateOutlastsTheJumpDownBriefly) {
    // The measured time starts one frame after the trigger is set and ends when Jump is neither
    // the current nor the next state.
    Animator* animator = Spawn("PlayerRig")->GetComponent<Animator>();
    animator->SetBool("Run", true);
    // Lets the animator settle in Run, so the jump starts from there as it does in play.
    Run(0.5f);
    animator->SetTrigger("Jump");
    const auto jumping = [animator] {
        // During the blend into Jump the current state is still the old one and Jump is the next,
        // so both are asked. The blend out counts too, as Jump stays current until it ends.
        return animator->GetCurrentAnimatorStateInfo(0).IsName("Jump") || animator->GetNextAnimatorStateInfo(0).IsName("Jump");
    };
    float inJump = 0;
    engine.RunFrame(kFrame);
    // If the trigger had no effect the loop would not run at all, and the failure would look like
    // a jump of 0 s.
    ASSERT_TRUE(jumping());
    // The 3 s cap ends the loop if Jump is never left; the upper limit of 1.25 s then fails.
    while (jumping() && inJump < 3) {
        engine.RunFrame(kFrame);
        inJump += kFrame;
    }
    EXPECT_GE(inJump, 1.1f);
    EXPECT_LE(inJump, 1.25f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

TEST_F(AnimContent, TheLoadedRunIsLowerThanTheLightRun) {
    Animator* animator = Spawn("PlayerRig")->GetComponent<Animator>();
    platform::Transform* chest = animator->GetBoneTransform(HumanBodyBones::Chest);
    animator->SetBool("Run", true);
    // Runs one second first so that the blend and any transition settle, then averages 60 frames,
    // which evens out the rise and fall of the stride.
    auto averageChestHeight = [&](float hangCount) {
        animator->SetFloat("HangCount", hangCount);
        Run(1);
        float sum = 0;
        for (int i = 0; i < 60; ++i) {
            engine.RunFrame(kFrame);
            sum += chest->position().y;
        }
        return sum / 60;
    };
    // Both values come from the same animator, one after the other, so the settling second also
    // clears the light pose before the loaded one is measured.
    const float light = averageChestHeight(0);
    const float loaded = averageChestHeight(1);
    EXPECT_GT(light - loaded, 0.05f) << "the heavy run hunches";
}

TEST_F(AnimContent, EnemiesClingOnTheirTriggerAndGetUpIntoIdle) {
    // A new rig for each get-up, so the second case doesn't start from the Hang state that ended
    // the first.
    for (const char* getUp : {"GetUp.GetUpFromBelly", "GetUp.GetUpFromBack"}) {
        Animator* animator = Spawn("EnemyRig")->GetComponent<Animator>();
        // Enters the state directly, with no trigger or transition from another state.
        animator->Play(getUp);
        Run(0.1f);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(getUp));
        // No parameter is set in this time, so the get-up has to lead to Idle by itself, within
        // about 2.6 s of its start.
        Run(2.5f);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << getUp;
        animator->SetTrigger("Hang");
        // Long enough for the transition to finish: the check asks for the current state, which is
        // still Idle while the blend runs.
        Run(0.2f);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hang")) << getUp;
    }
}

}  // namespace

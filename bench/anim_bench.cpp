// Evaluating a crowd of animators in one frame: 150 characters of 12 bones on the player's
// clips, a third of them cross-fading, a third running on the light/heavy blend, a third idle.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"

namespace {

// Divisible by three, so the i % 3 split in Crowd gives three groups of exactly 50. The benchmark
// also checks the animator count against it, so each rig has to bring exactly one animator.
constexpr int kCharacters = 150;
constexpr float kFrame = 1.0f / 60;

// The player's states, with a cross-fade that never ends so a third stay mid-transition.
constexpr const char* kCrowdController = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Fade", "type": "bool"},
                 {"name": "HangCount", "type": "float"}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"},
               {"name": "Run", "blendTree": {"parameter": "HangCount",
                 "children": [{"threshold": 0, "clip": "Run"}, {"threshold": 1, "clip": "HeavyRun"}]}},
               {"name": "Fading", "clip": "Run"}],
    "transitions": [
      {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "equals": true}]},
      {"from": "Idle", "to": "Fading", "conditions": [{"parameter": "Fade", "equals": true}], "duration": 1e9}]}]})";

// A file that cannot be opened is not reported here: the stream yields nothing and parse receives
// an empty string.
platform::Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return platform::Json::parse(text.str());
}

struct Crowd {
    Crowd() : engine(Options()) {
        auto& library = engine.Module<platform::AnimationSystem>().library();
        std::string error;
        // The controller has to be in the library before the loop below, where each animator picks
        // it by the name "Crowd".
        if (!library.AddController("Crowd", platform::Json::parse(kCrowdController), error)) throw std::runtime_error(error);
        const std::string rigFile = std::string(STAIRRUN_SOURCE_CONTENT_DIR) + "/templates/PlayerRig.json";
        const platform::Json rig = ReadJson(rigFile);
        for (int i = 0; i < kCharacters; ++i) {
            platform::ObjectSet objects;
            platform::GameObject* root = nullptr;
            if (!platform::BuildObjectTree(rig, rigFile, nullptr, objects, root, error)) throw std::runtime_error(error);
            // The set is moved into the scene, so the loop goes on with the root that Adopt
            // returns. The set is declared inside the loop, so every character starts with an
            // empty one.
            root = engine.scene().Adopt(std::move(objects), root);
            // Ten to a row, one unit apart: character 37 stands at x 7, z 3.
            root->transform()->SetPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
            auto* animator = root->GetComponent<platform::Animator>();
            animator->SetController("Crowd");
            // Remainder 0 enters the endless fade, remainder 1 the Run blend tree, and remainder 2
            // gets neither flag and stays in Idle. HangCount 0.5 lies halfway between the
            // thresholds 0 and 1, so both run clips take part in the blend.
            if (i % 3 == 0) animator->SetBool("Fade", true);
            if (i % 3 == 1) animator->SetBool("Run", true);
            animator->SetFloat("HangCount", 0.5f);
        }
        // Ten untimed frames, about 0.17 s, let the transitions start before measuring. Against a
        // fade duration of 1e9 that is next to nothing, so the faders are still mid-transition.
        for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);
    }
    static platform::EngineOptions Options() {
        platform::EngineOptions options;
        options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
        return options;
    }
    platform::Engine engine;
};

void BM_AnimateCrowd(benchmark::State& state) {
    Crowd crowd;
    auto& animation = crowd.engine.Module<platform::AnimationSystem>();
    // No return is needed: after SkipWithError the range-for below runs no iterations.
    if (animation.animatorCount() != kCharacters) state.SkipWithError("the crowd did not come together");
    for (auto _ : state) animation.Animate(kFrame);
    state.counters["characters"] = kCharacters;
}
BENCHMARK(BM_AnimateCrowd)->Unit(benchmark::kMicrosecond);

// The enemies' side of a frame of play: 300 enemy rigs, two in five running and the rest idle
// (each group in step, so they share poses), each rig moved a little as navigation moves it,
// then every part's world matrix read as physics and the visibility read them.
constexpr int kEnemies = 300;

struct EnemyCrowd {
    EnemyCrowd() : engine(Crowd::Options()) {
        const std::string rigFile = std::string(STAIRRUN_SOURCE_CONTENT_DIR) + "/templates/EnemyRig.json";
        const platform::Json rig = ReadJson(rigFile);
        std::string error;
        for (int i = 0; i < kEnemies; ++i) {
            platform::ObjectSet objects;
            platform::GameObject* root = nullptr;
            if (!platform::BuildObjectTree(rig, rigFile, nullptr, objects, root, error)) throw std::runtime_error(error);
            root = engine.scene().Adopt(std::move(objects), root);
            root->transform()->SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
            // Remainders 0 and 1 of five run: 120 of the 300 enemies, leaving 180 idle.
            if (i % 5 < 2) root->GetComponent<platform::Animator>()->SetBool("Run", true);
            roots.push_back(root->transform());
            Collect(*root->transform(), parts);
        }
        for (int i = 0; i < 10; ++i) engine.RunFrame(kFrame);
    }
    // Appends every descendant depth first, a parent before its children. The starting transform
    // itself is left out, so parts holds no roots.
    static void Collect(platform::Transform& at, std::vector<platform::Transform*>& out) {
        for (platform::Transform* child : at.children()) {
            out.push_back(child);
            Collect(*child, out);
        }
    }
    // Declared before the two lists, which hold plain pointers to transforms of objects handed to
    // this engine's scene and own nothing.
    platform::Engine engine;
    std::vector<platform::Transform*> roots;
    std::vector<platform::Transform*> parts;
};

void BM_AnimateAndPlaceEnemies(benchmark::State& state) {
    EnemyCrowd crowd;
    auto& animation = crowd.engine.Module<platform::AnimationSystem>();
    if (animation.animatorCount() != kEnemies) state.SkipWithError("the crowd did not come together");
    float step = 0;
    for (auto _ : state) {
        animation.Animate(kFrame);
        // The step alternates +0.01, -0.01, +0.01, so the rigs move in every iteration yet are
        // back in place after two, however long the run lasts.
        step = step > 0 ? -0.01f : 0.01f;
        for (platform::Transform* root : crowd.roots) root->SetPosition(root->position() + platform::Vector3(step, 0, 0));
        float sum = 0;
        // Element 3 of the matrix is its translation column, so this adds up world heights. The
        // sum is handed to DoNotOptimize so that the compiler cannot drop the matrix reads.
        for (const platform::Transform* part : crowd.parts) sum += part->localToWorldMatrix()[3].y;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["enemies"] = kEnemies;
    state.counters["parts"] = static_cast<double>(crowd.parts.size());
}
BENCHMARK(BM_AnimateAndPlaceEnemies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

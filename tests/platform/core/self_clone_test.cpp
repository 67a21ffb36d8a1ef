// Content that would clone itself without end, and content too big to take: each refused at
// load with the file, the chain or the limit named, while content that only clones other
// things, or is large but within the limits, loads.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/content_limits.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using platform::GameObject;
using ::testing::HasSubstr;

// Clones what its field names as it starts, as the level builder clones its templates.
class Spawner : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override {
        f.Cloned("prefab", prefab);
        f("copies", copies);
    }
    void Start() override {
        for (int i = 0; i < copies; ++i) platform::Instantiate(prefab.get());
    }
    platform::Ref<GameObject> prefab;
    int copies = 1;
};
REGISTER_COMPONENT(Spawner);

std::string SpawnerOf(const std::string& prefab) {
    return R"({"type": "Spawner", "fields": {"prefab": ")" + prefab + R"("}})";
}

struct Files {
    std::string scene;
    std::vector<std::pair<std::string, std::string>> templates;  // name, JSON
};

platform::ContentDocuments Documents(const Files& files) {
    platform::ContentDocuments documents;
    std::string error;
    EXPECT_TRUE(platform::ParseJsonDocument(files.scene, "scene.json", documents.scene.json, error)) << error;
    documents.scene.file = "scene.json";
    for (const auto& [name, json] : files.templates) {
        platform::ContentDocument t;
        t.file = "templates/" + name + ".json";
        EXPECT_TRUE(platform::ParseJsonDocument(json, t.file, t.json, error)) << error;
        documents.templates.push_back(t);
    }
    return documents;
}

struct SelfCloneCase {
    const char* name;
    Files files;
    const char* message;  // empty: loads
};

class SelfClones : public test::EngineTest, public ::testing::WithParamInterface<SelfCloneCase> {};

TEST_P(SelfClones, AreRefusedAtLoadWithTheChainNamed) {
    std::string error;
    const bool loaded = engine.LoadContent(Documents(GetParam().files), error);
    if (std::string(GetParam().message).empty()) {
        EXPECT_TRUE(loaded) << error;
        return;
    }
    EXPECT_FALSE(loaded);
    EXPECT_THAT(error, HasSubstr(GetParam().message));
}

const char* const kPlainScene = R"({"objects": [{"name": "a"}]})";

INSTANTIATE_TEST_SUITE_P(
    Content, SelfClones,
    ::testing::Values(
        // A template whose component clones the template's own root, named by its path.
        SelfCloneCase{"TemplateClonesItsOwnRoot",
                      {kPlainScene, {{"Ground", R"({"name": "Ground", "components": [)" + SpawnerOf("Ground") + "]}"}}},
                      "Ground.json: Spawner.prefab \u2192 Ground \u2192 Spawner.prefab"},
        SelfCloneCase{"ChildClonesItsTemplate",
                      {kPlainScene,
                       {{"Enemy", R"({"name": "Enemy", "children": [{"name": "Hand", "components": [)" + SpawnerOf("Enemy") + "]}]}"}}},
                      "Enemy.json: Spawner.prefab \u2192 Enemy \u2192 Spawner.prefab"},
        SelfCloneCase{"SceneObjectClonesItself",
                      {R"({"objects": [{"name": "LevelManager", "components": [)" + SpawnerOf("LevelManager") + "]}]}", {}},
                      "scene.json: Spawner.prefab \u2192 LevelManager \u2192 Spawner.prefab"},
        SelfCloneCase{"TwoSceneObjectsCloneEachOther",
                      {R"({"objects": [{"name": "A", "components": [)" + SpawnerOf("B") + R"(]}, {"name": "B", "components": [)" +
                           SpawnerOf("A") + "]}]}",
                       {}},
                      "Spawner.prefab \u2192 B \u2192 Spawner.prefab \u2192 A \u2192 Spawner.prefab"},
        // A template cloned by the scene whose own child clones the template back, by template name.
        SelfCloneCase{"ThroughATemplateReference",
                      {R"({"objects": [{"name": "Maker", "components": [)" + SpawnerOf("template:Gem") + "]}]}",
                       {{"Gem", R"({"name": "Gem", "children": [{"name": "Spark", "components": [)" + SpawnerOf("Gem/Spark") + "]}]}"}}},
                      "Gem.json: Spawner.prefab \u2192 Gem/Spark \u2192 Spawner.prefab"},
        // Cloning something else, or a template that clones nothing, is what content is for.
        SelfCloneCase{"ClonesASibling",
                      {R"({"objects": [{"name": "Maker", "components": [)" + SpawnerOf("Shape") + R"(]}, {"name": "Shape"}]})", {}}, ""},
        SelfCloneCase{"ClonesATemplate",
                      {R"({"objects": [{"name": "Maker", "components": [)" + SpawnerOf("template:Gem") + "]}]}",
                       {{"Gem", R"({"name": "Gem", "children": [{"name": "Spark"}]})"}}},
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// `count` objects side by side under one root, each with `componentsEach` components.
std::string Crowd(const std::string& name, size_t count, size_t componentsEach = 0) {
    std::string components;
    for (size_t c = 0; c < componentsEach; ++c) components += std::string(c ? ", " : "") + R"({"type": "Spawner"})";
    std::string text = R"({"name": ")" + name + R"(", "children": [)";
    for (size_t i = 0; i < count; ++i) text += std::string(i ? ", " : "") + R"({"name": "c", "components": [)" + components + "]}";
    return text + "]}";
}

struct BoundCase {
    const char* name;
    Files files;
    const char* message;
};

class ContentBounds : public test::EngineTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ContentBounds, AreRefusedNamingTheFileAndTheLimit) {
    std::string error;
    EXPECT_FALSE(engine.LoadContent(Documents(GetParam().files), error));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Content, ContentBounds,
    ::testing::Values(
        // A rig copied a thousand times into its template.
        BoundCase{"ObjectsInATemplate", {kPlainScene, {{"Enemy", Crowd("Enemy", platform::kMaxObjectsPerTemplate)}}},
                  "templates/Enemy.json: object 'Enemy/c': more than 1000 objects in one template"},
        BoundCase{"ComponentsInATemplate", {kPlainScene, {{"Enemy", Crowd("Enemy", 100, 41)}}},
                  "templates/Enemy.json: object 'Enemy/c': more than 4000 components in one template"},
        BoundCase{"ObjectsInTheScene", {R"({"objects": [)" + Crowd("Crowd", platform::kMaxObjectsInScene) + "]}", {}},
                  "scene.json: object 'Crowd/c': more than 10000 objects in one scene"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentLimits, TheGamesOwnContentIsWellWithinThem) {
    const test::TempFolder temp("bounds");
    platform::EngineOptions options;
    options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
    platform::Engine engine(options);
    std::string error;
    EXPECT_TRUE(engine.LoadContent(error)) << error;
}

// A clone that escapes every load check (here: a count no file limit sees) stops at the
// frame's budget of cloned objects, with one message, instead of filling the memory.
TEST_F(SelfClones, ClonesBeyondTheFramesBudgetAreRefused) {
    const size_t copies = platform::kMaxClonedObjectsPerFrame / 500 + 5;
    Files files{R"({"objects": [{"name": "Maker", "components": [{"type": "Spawner", "fields": {"prefab": "template:Rig", "copies": )" +
                    std::to_string(copies) + "}}]}]}",
                {{"Rig", Crowd("Rig", 499)}}};
    std::string error;
    ASSERT_TRUE(engine.LoadContent(Documents(files), error)) << error;
    test::LogCapture log;
    Frames(2);
    EXPECT_TRUE(log.Contains("the clones of this frame would make more than 50000 objects")) << log.Text();
    EXPECT_LE(engine.scene().objectCount(), platform::kMaxClonedObjectsPerFrame + 10);
}

// R reloads the content from its folder: an edit that would clone itself is refused and the
// game goes on with what it had.
TEST(SelfCloneReload, KeepsTheLastGoodContent) {
    const test::TempFolder temp("self-clone");
    auto write = [&](const std::string& text) { std::ofstream(temp.Path() / "scene.json") << text; };
    write(R"({"objects": [{"name": "good"}]})");
    platform::EngineOptions options;
    options.contentDir = temp.Path();
    platform::Engine engine(options);
    std::string error;
    ASSERT_TRUE(engine.LoadContent(error)) << error;
    write(R"({"objects": [{"name": "LevelManager", "components": [)" + SpawnerOf("LevelManager") + "]}]}");
    test::LogCapture log;
    engine.LoadScene(0);
    engine.RunFrame(1.0f / 60);
    EXPECT_TRUE(log.Contains("Spawner.prefab \u2192 LevelManager")) << log.Text();
    EXPECT_NE(GameObject::Find("good"), nullptr);
    EXPECT_EQ(GameObject::Find("LevelManager"), nullptr);
}

}  // namespace

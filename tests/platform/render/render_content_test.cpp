// Renderers, materials and overrides as content sets them up, checked on the frame the render
// system hands to a backend (no GL needed), and the errors broken content gets.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using platform::Color;
using platform::Json;

// Wraps the given objects in content documents that hold a scene and nothing else. The name
// "scene.json" is a label with no file behind it, and it is what the refusal test further down
// expects to find in the error text.
platform::ContentDocuments SceneOf(const std::vector<Json>& objects) {
    platform::ContentDocuments documents;
    documents.scene = {"scene.json", {{"objects", Json(objects)}}};
    return documents;
}

Json Camera() {
    return {{"name", "Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}};
}

// Places the object at height 0 and depth 10, so x alone tells two boxes apart. Their x must
// differ within one scene, because DrawnColor recognises an object by its world matrix. The
// renderer's fields go in unchecked, which lets the broken cases use the same helper.
Json Box(const std::string& name, float x, const Json& rendererFields) {
    return {{"name", name}, {"position", {x, 0, 10}}, {"components", {{{"type", "MeshRenderer"}, {"fields", rendererFields}}}}};
}

class RenderContent : public test::EngineTest {
protected:
    // The assertion ends this helper, not the test that called it, so after a refused scene the
    // test body still runs on.
    void Load(const std::vector<Json>& objects) {
        std::string error;
        ASSERT_TRUE(engine.LoadContent(SceneOf(objects), error)) << error;
    }
    // The colour each named object is drawn with this frame.
    Color DrawnColor(const std::string& name) {
        // Builds a new frame on each call, so a change made to a material or a block since the
        // last call is seen without running the engine.
        auto& system = platform::RenderSystem::Current();
        system.BuildFrame(platform::Camera::allCameras());
        const platform::GameObject* object = platform::GameObject::Find(name);
        // The frame's instances are matched by their matrix rather than by a name. The comparison
        // is exact, and the first match wins if two objects share one transform. An object called
        // name must exist, as it is used at once.
        const platform::Matrix4 world = object->transform()->localToWorldMatrix();
        for (const platform::MeshInstance& instance : system.lastFrame().instances) {
            if (instance.world == world) return instance.color;
        }
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and goes on with a default colour.
        ADD_FAILURE() << name << " is not drawn";
        return {};
    }
};

TEST_F(RenderContent, ASharedMaterialRecoloursEveryUserAndAnOverrideOnlyItsOwnRenderer) {
    auto fog = std::make_shared<platform::Material>("simpleFogMat", Color(1, 1, 1, 1));
    // The material has to be in the library before Load: a material name that the library does not
    // know makes loading fail, as the 'Glas' case below shows.
    platform::MaterialLibrary::Current().Add(fog);
    Load({Camera(), Box("Left", -2, {{"mesh", "box"}, {"material", "simpleFogMat"}}),
          Box("Right", 2, {{"mesh", "box"}, {"material", "simpleFogMat"}})});
    Frames(1);

    // The test still holds the same material that both renderers refer to, so one call here
    // recolours both without touching either renderer.
    fog->SetColor("_Color", Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(DrawnColor("Left"), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(DrawnColor("Right"), Color(0.2f, 0.4f, 0.6f, 1));

    auto* right = platform::GameObject::Find("Right")->GetComponent<platform::MeshRenderer>();
    platform::MaterialPropertyBlock block;
    // The block is a local object. Changing it does nothing to the renderer until SetPropertyBlock
    // hands it back.
    right->GetPropertyBlock(block);
    block.SetColor("_Color", Color(0.23f, 0.23f, 0.28f, 1));
    right->SetPropertyBlock(block);
    EXPECT_EQ(DrawnColor("Right"), Color(0.23f, 0.23f, 0.28f, 1));
    EXPECT_EQ(DrawnColor("Left"), Color(0.2f, 0.4f, 0.6f, 1)) << "the twin keeps the shared colour";
    EXPECT_EQ(fog->color(), Color(0.2f, 0.4f, 0.6f, 1)) << "an override leaves the material alone";

    // Asking for material() gives this renderer an instance of its own, so the red does not reach
    // Left, which stays on the shared material. The empty block then takes the override off; until
    // that is done the grey would hide the new colour.
    right->material()->SetColor(Color(1, 0, 0, 1));
    right->SetPropertyBlock({});
    EXPECT_EQ(DrawnColor("Right"), Color(1, 0, 0, 1)) << "an own material instance";
    EXPECT_EQ(DrawnColor("Left"), Color(0.2f, 0.4f, 0.6f, 1));
}

TEST_F(RenderContent, FogColourSetInTheSceneIsTheSkyAndGameCodeCanChangeItLater) {
    Load({Camera(), {{"name", "Settings"},
                     {"components", {{{"type", "RenderSettings"}, {"fields", {{"fogColor", "#F6C1C1"}}}}}}}});
    Frames(1);
    auto& system = platform::RenderSystem::Current();
    system.BuildFrame(platform::Camera::allCameras());
    // Fatal on purpose, because the lines below index the first camera.
    ASSERT_EQ(system.lastFrame().cameras.size(), 1u);
    // This shows that the clear colour follows the setting, whatever its value. The next check
    // ties the setting to the scene's text: F6 is 246, and 246 / 255 is about 0.965.
    EXPECT_EQ(system.lastFrame().cameras[0].clearColor, platform::RenderSettings::fogColor());
    EXPECT_NEAR(platform::RenderSettings::fogColor().r, 0xF6 / 255.0f, 1e-6f);

    platform::RenderSettings::SetFogColor(Color(0.1f, 0.2f, 0.3f, 1));
    system.BuildFrame(platform::Camera::allCameras());
    EXPECT_EQ(system.lastFrame().cameras[0].clearColor, Color(0.1f, 0.2f, 0.3f, 1));
    // One setting feeds both the clear colour and the fog in the lighting, so distant surfaces
    // fade into the same colour that stands behind them.
    EXPECT_EQ(system.lastFrame().lighting.fogColor, Color(0.1f, 0.2f, 0.3f, 1));
}

struct BrokenRenderer {
    const char* name;
    Json fields;
    // A part of the expected error, not the whole of it, so a case can stop before the wording
    // that follows.
    const char* message;
};

// EngineTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class BrokenRendererContent : public test::EngineTest, public ::testing::WithParamInterface<BrokenRenderer> {};

TEST_P(BrokenRendererContent, IsRefusedWithAMessageNamingWhatAndWhere) {
    std::string error;
    // No camera is needed, since the scene is refused while loading and no frame is drawn.
    EXPECT_FALSE(engine.LoadContent(SceneOf({Box("Crate", 0, GetParam().fields)}), error));
    EXPECT_THAT(error, HasSubstr("scene.json"));
    EXPECT_THAT(error, HasSubstr("Crate"));
    EXPECT_THAT(error, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Render, BrokenRendererContent,
    ::testing::Values(BrokenRenderer{"UnknownMesh", {{"mesh", "cubez"}}, "unknown primitive mesh 'cubez' (known: box (or cube), sphere"},
                      BrokenRenderer{"MeshNotAName", {{"mesh", 3}}, "expected a primitive mesh name, got number 3"},
                      BrokenRenderer{"UnknownMaterial", {{"mesh", "box"}, {"material", "Glas"}}, "unknown material 'Glas'"},
                      BrokenRenderer{"BadColour", {{"mesh", "box"}, {"material", "#12345"}}, "expected a colour"},
                      BrokenRenderer{"UnknownMaterialKey", {{"mesh", "box"}, {"material", {{"colour", "#FFFFFF"}}}}, "unknown material key \"colour\""},
                      BrokenRenderer{"LitNotABool", {{"mesh", "box"}, {"material", {{"lit", "yes"}}}}, "\"lit\" expects true or false"},
                      BrokenRenderer{"FogLimitAboveOne", {{"mesh", "box"}, {"material", {{"fogLimit", 1.5}}}},
                                     "\"fogLimit\" expects a number from 0 to 1, got"},
                      BrokenRenderer{"UnknownSurface", {{"mesh", "box"}, {"material", {{"surface", "shiny"}}}},
                                     "\"surface\" expects one of \"plain\", \"ground\", \"gem\", \"rim\", \"checker\"; got"},
                      BrokenRenderer{"MaterialANumber", {{"mesh", "box"}, {"material", 7}}, "a material is a colour"}),
    test::CaseNames{});

TEST(RenderMaterialFile, NamedMaterialsComeFromTheContentFolderAndABrokenEntryIsNamed) {
    const test::TempFolder temp("materials");
    const std::filesystem::path& folder = temp.Path();
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the engine is constructed and reads them.
    std::ofstream(folder / "scene.json") << R"({"objects": []})";
    std::ofstream(folder / "materials.json")
        << R"({"materials": {"Brick": {"color": "#C0563A"}, "Glow": {"color": "#56CCF2", "lit": false}, "Bad": {"color": "red"}}})";
    {
        // Must exist before the engine, because the bad entry is reported while the engine is
        // being constructed.
        test::LogCapture log;
        platform::Engine engine({folder, folder, {64, 64}});
        auto& library = platform::MaterialLibrary::Current();
        ASSERT_NE(library.Find("Brick"), nullptr);
        EXPECT_NEAR(library.Find("Brick")->color().r, 0xC0 / 255.0f, 1e-6f);
        ASSERT_NE(library.Find("Glow"), nullptr);
        EXPECT_FALSE(library.Find("Glow")->lit());
        // A bad entry is left out on its own: the two good ones in the same file are still there,
        // and the engine still starts.
        EXPECT_EQ(library.Find("Bad"), nullptr);
        EXPECT_THAT(library.loadError(), HasSubstr("materials.json: material 'Bad': \"color\": expected a colour"));
        EXPECT_TRUE(log.Contains("material 'Bad'"));
    }
}

TEST(RenderMaterial, AColourPropertyOtherThanTheMainOneIsReportedNotIgnored) {
    test::LogCapture log;
    platform::Material material("Tile", Color(0, 1, 0, 1));
    // The key differs from "_Color" by one letter. The material keeps its green, and the log names
    // both the material and the key.
    material.SetColor("_Colour", Color(1, 0, 0, 1));
    EXPECT_EQ(material.color(), Color(0, 1, 0, 1));
    EXPECT_TRUE(log.Contains("material 'Tile': no colour property '_Colour'"));
}

}  // namespace

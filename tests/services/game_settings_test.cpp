// The settings button: flips the vibration switch, saves it and shows the off mark.
#include "services/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/content.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "platform/store/temp_folder.h"
#include "platform/ui/button.h"
#include "services/services_fixture.h"
#include "support/log_capture.h"
#include "util/A.h"

namespace {

using platform::Json;

// Checks the vibration button from the click to the saved value. Each test loads a one-button
// scene from JSON and clicks through the Button component, so the method bound by name is
// exercised as well. The results are read in three places: the static switch, the preference store
// and the active state of the child mark. The switch outlives the scene, so a test sets it before
// loading when the starting value matters.
class GameSettingsTest : public test::ServicesTest {
protected:
    // Members are initialised before this body runs, so the store is already open when it is
    // installed.
    GameSettingsTest() { platform::Prefs::Install(store.get()); }
    // Runs before the members are destroyed, so Prefs is not left pointing at a closed store.
    ~GameSettingsTest() override { platform::Prefs::Install(nullptr); }

    // The button as a scene has it: clicks bound by name, the off mark a child of the button.
    void LoadButton(Json settingsFields) {
        const Json button = {
            {"name", "Settings"},
            {"tag", "Settings"},
            {"components",
             Json::array({
                 {{"type", "Button"},
                  {"fields",
                   {{"onClick", Json::array({{{"target", "Settings"}, {"method", "GameSettings.VibrationToggle"}}})}}}},
                 {{"type", "GameSettings"}, {"fields", std::move(settingsFields)}},
             })},
            {"children", Json::array({{{"name", "Off"}}})},
        };
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        documents.scene.json = {{"objects", Json::array({button})}};
        std::string error;
        ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
        Frames(1);  // Start
    }
    platform::GameObject* OffMark() { return platform::GameObject::Find("Settings")->transform()->Find("Off")->gameObject(); }
    void Press() { platform::GameObject::Find("Settings")->GetComponent<platform::Button>()->Click(); }

    // Declared ahead of the store, which opens its file inside it; members are destroyed in
    // reverse, so the store goes first.
    test::store::TempFolder folder;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::Open(folder.Path() / "prefs.sqlite");
    test::LogCapture log;  // the button has no event system to take presses in these scenes
};

using GameSettingsToggle = GameSettingsTest;

TEST_F(GameSettingsToggle, EachPressFlipsTheSwitchSavesItAndShowsTheOffMarkExactlyWhileOff) {
    GameController::Vibration = false;
    LoadButton({{"VibrationOff", "Settings/Off"}});
    EXPECT_TRUE(OffMark()->activeSelf()) << "shown at start while off";

    // Starting from off, three presses give on, off, on, which covers both directions and a return
    // to a value saved before.
    for (const bool expected : {true, false, true}) {
        Press();
        EXPECT_EQ(GameController::Vibration, expected);
        // The fallback of -1 tells a switch that was not saved from one saved as 0.
        EXPECT_EQ(store->GetInt("Vibration", -1), expected ? 1 : 0);
        EXPECT_EQ(A::GetData<bool>(Data::Vibration), expected) << "what the next launch reads";
        EXPECT_EQ(OffMark()->activeSelf(), !expected);
    }
}

TEST_F(GameSettingsToggle, AtStartTheMarkFollowsTheSwitchWhicheverWayItWasLeft) {
    // Both values are needed: a mark that is left untouched at start would match one of them.
    for (const bool vibration : {true, false}) {
        GameController::Vibration = vibration;
        LoadButton({{"VibrationOff", "Settings/Off"}});
        EXPECT_EQ(OffMark()->activeSelf(), !vibration);
        engine.LoadScene(0);
        Frames(1);
    }
}

TEST_F(GameSettingsToggle, AMissingOffMarkIsReportedByObjectAndTheSwitchStillWorks) {
    // With no fields given, the mark's reference stays unset, and the error is expected by the end
    // of the first frame.
    LoadButton(Json::object());
    EXPECT_TRUE(log.Contains("Settings: GameSettings.VibrationOff is not set", platform::LogLevel::Error)) << log.Text();
    Press();
    // Nothing here sets the switch, so the test counts on it being on beforehand; one press then
    // turns it off and saves 0.
    EXPECT_FALSE(GameController::Vibration);
    EXPECT_EQ(store->GetInt("Vibration", -1), 0);
}

}  // namespace

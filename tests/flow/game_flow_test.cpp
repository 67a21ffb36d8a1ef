// The game controller and the HUD on the game's own scene: saved values, taps, guards,
// the health bar and the counter.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "level/LevelManager.h"
#include "platform/app/run_report.h"
#include "platform/core/clone.h"
#include "platform/device/analytics.h"
#include "platform/device/device.h"
#include "platform/device/haptics.h"
#include "platform/device/social.h"
#include "platform/input/input_module.h"
#include "platform/store/preference_backend.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/Player.h"
#include "services/AnalyticsManager.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "ui/CanvasController.h"
#include "ui/EarnedCountUp.h"
#include "ui/Pointer.h"

namespace {

using platform::GameObject;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Saved data in a temporary folder; recording device services. Kept across "launches".
class Install {
public:
    // The recorders are installed by address, so they must stay alive for as long as any launch
    // can report to them; as members of the fixture's Install they outlive a Launch made inside a
    // test.
    Install() {
        Reopen();
        platform::Device::InstallHaptics(&haptics);
        platform::Device::InstallAnalytics(&analytics);
        platform::Device::InstallSocial(&social);
    }
    // The body runs before the members are destroyed, so the global preferences and device
    // services let go of the store and recorders while these still exist.
    ~Install() {
        platform::Prefs::Install(nullptr);
        platform::UninstallDeviceBackends();
    }
    // Detaches the global preferences first, because assigning to store destroys the old one. The
    // same file is opened again, so a test can show that a value survives in the file and not just
    // in memory.
    void Reopen() {
        platform::Prefs::Install(nullptr);
        store = platform::PreferenceStore::Open(temp.Path() / "prefs.sqlite");
        platform::Prefs::Install(store.get());
    }
    // Declared before store, hence destroyed after it: the folder is still there when the database
    // in it closes.
    test::TempFolder temp{"flow"};
    std::unique_ptr<platform::PreferenceStore> store;
    platform::RecordingHaptics haptics;
    platform::RecordingAnalytics analytics;
    platform::RecordingSocial social;
};

// One launch of the game: a fresh engine on the game's scene.
class Launch {
public:
    // Launches share one process, so values left in the game's statics by an earlier launch or
    // test would leak into this one. They are reset before the content loads, since loading
    // creates the objects that use them.
    Launch() : engine(Options()) {
        ResetStaticGameState();
        std::string error;
        loaded = engine.LoadContent(error);
        // Nothing below makes sense without the scene; stop the test here with the reason.
        if (!loaded) throw std::runtime_error("the game's content does not load: " + error);
    }
    static platform::EngineOptions Options() {
        platform::EngineOptions options;
        options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
        return options;
    }
    void Frames(int count) { test::RunFrames(engine, count); }
    // A press and release at a viewport point, over two frames.
    void Tap(platform::Vector2 viewport) {
        // Viewport coordinates run from 0 to 1, so {0.5, 0.5} becomes the middle of the screen
        // whatever its size in pixels.
        const platform::Vector2 pixels = viewport * engine.screenSize();
        platform::InputOf(engine).Push(platform::InputEvent::PointerDown(pixels));
        // The press gets a frame of its own; the game acts on the frame of the press, and the
        // release is only seen in the next one.
        Frames(1);
        platform::InputOf(engine).Push(platform::InputEvent::PointerUp(pixels));
        Frames(1);
    }
    // Divides the centre by the screen size because Tap multiplies by it again. The path must name
    // an existing object with a RectTransform, as neither lookup is checked here.
    void TapObject(const std::string& path) {
        auto* rect = Find(path)->GetComponent<platform::RectTransform>();
        Tap(rect->screenRect().center() / engine.screenSize());
    }
    // Like Tap, spends one frame with the key down and one with it up, so the next call is a new
    // press.
    void PressKey(platform::Key key) {
        platform::InputOf(engine).Push(platform::InputEvent::KeyDown(key));
        Frames(1);
        platform::InputOf(engine).Push(platform::InputEvent::KeyUp(key));
        Frames(1);
    }
    // Splits at the first slash: "Canvas/PanelMenu/LevelText" looks up the root "Canvas", then
    // "PanelMenu/LevelText" below its transform. A name without a slash is looked up as a root
    // alone. Gives null if either step finds nothing. Tests also use it for labels on panels not
    // yet shown, such as EarnedDiamond before completion.
    static GameObject* Find(const std::string& path) {
        const auto slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        platform::Transform* t = root->transform()->Find(path.substr(slash + 1));
        return t ? t->gameObject() : nullptr;
    }
    // Asks for activeInHierarchy, so an active object on a hidden panel is not shown. A path that
    // finds nothing counts as not shown too.
    static bool Shown(const std::string& path) { return Find(path) && Find(path)->activeInHierarchy(); }
    platform::Engine engine;
    bool loaded = false;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty save and empty
// recorders. A Launch local to the test body is gone before install is.
class GameFlow : public ::testing::Test {
protected:
    Install install;
};

// Flattens each report to its status and progression, as in "Start 1" or "Fail 12", in the order
// reported, so one matcher checks content, order and count.
std::vector<std::string> Progressions(const platform::RecordingAnalytics& analytics) {
    std::vector<std::string> out;
    for (const auto& e : analytics.progressions()) {
        out.push_back(std::string(platform::ProgressionStatusName(e.status)) + " " + e.progression);
    }
    return out;
}

TEST_F(GameFlow, FirstLaunchTurnsVibrationOffAndTheSecondKeepsIt) {
    {
        // The inner block ends this launch before the save is reopened, so two engines never run
        // side by side.
        Launch first;
        first.Frames(2);
        EXPECT_EQ(GameController::Level, 1);
        EXPECT_EQ(GameController::Diamond, 0);
        EXPECT_FALSE(GameController::Vibration);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(install.store->GetInt("Vibration", -1), 0);
        EXPECT_EQ(install.store->GetInt("FirstLaunch", -1), 0);
        EXPECT_FALSE(install.store->HasKey("Level")) << "defaults are not written";
        EXPECT_EQ(Launch::Find("Canvas/DiamondCounter/Amount")->GetComponent<platform::Text>()->text(), "0");
        EXPECT_THAT(Progressions(install.analytics), ElementsAre("Start 1"));
    }
    // Written between launches, as if the player had got to level 3. FirstLaunch is already 0 in
    // the file, so the next launch must leave the vibration setting alone.
    install.store->SetInt("Level", 3);
    install.Reopen();
    Launch second;
    second.Frames(1);
    EXPECT_FALSE(GameController::Vibration) << "still off until the player turns it on";
    EXPECT_EQ(GameController::Level, 3);
    EXPECT_EQ(Launch::Find("Canvas/PanelMenu/LevelText")->GetComponent<platform::Text>()->text(), "Level 3");
}

TEST_F(GameFlow, TapOnTheSceneStartsPlayButATapOnSettingsFlipsVibrationOnly) {
    Launch game;
    game.Frames(2);
    ASSERT_TRUE(Launch::Shown("Canvas/PanelMenu"));
    // The Off mark must be the opposite of the setting. With vibration off the mark is active, so
    // true == false gives the expected false.
    EXPECT_FALSE(Launch::Find("Canvas/PanelMenu/SettingsButton/Off")->activeSelf() == GameController::Vibration);

    // The tap lands on the button and on the scene behind it at once; the state must stay STARTING
    // while the setting goes from off to on and is saved as 1.
    game.TapObject("Canvas/PanelMenu/SettingsButton");
    EXPECT_TRUE(GameController::IsStarting()) << "the settings button does not start the game";
    EXPECT_TRUE(GameController::Vibration);
    EXPECT_EQ(install.store->GetInt("Vibration", -1), 1);
    EXPECT_FALSE(Launch::Find("Canvas/PanelMenu/SettingsButton/Off")->activeSelf());

    game.Tap({0.5f, 0.5f});
    EXPECT_TRUE(GameController::IsPlaying());
    EXPECT_TRUE(Launch::Shown("Canvas/PanelHUD"));
    EXPECT_FALSE(Launch::Shown("Canvas/PanelMenu"));
}

TEST_F(GameFlow, TheMenuPointerSlidesOnTheMenuPanelUntilPlayBegins) {
    Launch game;
    const std::vector<Pointer*> pointers = platform::FindObjectsOfType<Pointer>();
    ASSERT_EQ(pointers.size(), 1u) << "the menu shows one pointer hint";
    Pointer* pointer = pointers.front();
    // Climbs from the pointer's own transform through its parents; reaching the top without
    // meeting the panel leaves null, which the assertion below catches.
    const platform::Transform* panel = pointer->transform();
    while (panel && panel->gameObject()->name() != "PanelMenu") panel = panel->parent();
    ASSERT_NE(panel, nullptr) << "the pointer sits on the menu panel";
    game.Frames(36);  // 0.6 s: half a slide, out to one side
    // The absolute value accepts a slide to either side.
    EXPECT_GT(std::abs(pointer->transform()->localPosition().x), 150.0f);
    game.Tap({0.5f, 0.5f});
    ASSERT_TRUE(GameController::IsPlaying());
    // Checked through the hierarchy, since hiding the parent panel is enough to hide the pointer.
    EXPECT_FALSE(pointer->gameObject()->activeInHierarchy()) << "it goes with the menu";
}

TEST_F(GameFlow, HoldingFromTheMenuStartsOnlyOnThePressFrame) {
    Launch game;
    game.Frames(1);
    // Only the press is pushed, with no release, so the pointer counts as held for the rest of the
    // test.
    platform::InputOf(game.engine).Push(platform::InputEvent::PointerDown({270, 480}));
    game.Frames(1);
    EXPECT_TRUE(GameController::IsPlaying());
    GameController::State = STARTING;  // back in the menu with the finger still down
    game.Frames(5);
    EXPECT_TRUE(GameController::IsStarting()) << "a held pointer is not a new press";
}

TEST_F(GameFlow, TheRKeyReloadsTheSceneInEveryState) {
    Launch game;
    for (GameState state : {STARTING, PLAYING, LEVELEND, COMPLETE, GAMEOVER}) {
        game.Frames(1);
        // Set directly to skip the play that would lead to each state. The reload must then bring
        // back STARTING by itself, as nothing here resets it.
        GameController::State = state;
        const int loads = game.engine.sceneLoadCount();
        game.PressKey(platform::Key::R);
        // The key is down for one frame and up for the next, so exactly one more load also shows
        // that a single press does not reload twice.
        EXPECT_EQ(game.engine.sceneLoadCount(), loads + 1) << "state " << state;
        EXPECT_TRUE(GameController::IsStarting()) << "the new controller starts in the menu";
    }
}

TEST_F(GameFlow, AfterAReloadTheNewSceneAloneIsPlayedAndTheAnalyticsManagerIsKept) {
    Launch game;
    game.Frames(2);
    // Kept as a plain address to compare after the reload: an equal address and a count of one
    // together show that the first manager stayed and the new scene's copy went.
    AnalyticsManager* analytics = AnalyticsManager::inst.get();
    ASSERT_NE(analytics, nullptr);
    game.PressKey(platform::Key::R);
    game.Tap({0.5f, 0.4f});
    game.Frames(30);
    EXPECT_TRUE(GameController::IsPlaying());
    EXPECT_EQ(platform::FindObjectsOfType<GameController>().size(), 1u) << "a controller of the old scene plays on";
    EXPECT_EQ(platform::FindObjectsOfType<CanvasController>().size(), 1u);
    EXPECT_EQ(AnalyticsManager::inst.get(), analytics) << "the first manager reports for the whole process";
    EXPECT_EQ(platform::FindObjectsOfType<AnalyticsManager>().size(), 1u) << "the reloaded scene's copy is gone";
}

// Each call is made in a state where it has no effect: a game over needs PLAYING and a completion
// needs LEVELEND. The missing Level key shows that the refused completion saved nothing either.
TEST_F(GameFlow, GameOverAndCompletionOutsideTheirStatesDoNothing) {
    Launch game;
    game.Frames(1);
    GameController* controller = GameController::Ins();
    controller->GameOver();  // in the menu
    EXPECT_TRUE(GameController::IsStarting());
    controller->LevelComplete();  // not in the finish zone
    EXPECT_TRUE(GameController::IsStarting());
    EXPECT_FALSE(install.store->HasKey("Level"));
}

// A completed level, reached in the finish zone, then completed twice more and lost once:
// only the first call counts.
class Completion : public GameFlow {
protected:
    void SetUp() override {
        // The saved 10 differs from the running 25 set below, so a 25 found in the store later can
        // only have been written by the completion.
        install.store->SetInt("Diamond", 10);
        // The launch is held in an optional so that it starts here, after the save is filled; a
        // plain member would have loaded the scene before SetUp ran.
        game_.emplace();
        game_->Frames(1);
        controller = GameController::Ins();
        // The first LevelComplete needs this state and leaves it for COMPLETE, so the second one
        // and the GameOver find a state in which they do nothing.
        GameController::State = LEVELEND;
        GameController::Diamond = 25;
        controller->LevelComplete();
        controller->LevelComplete();
        controller->GameOver();
    }
    // Ends the launch while the store and recorders of the base fixture are still installed;
    // controller must not be used after this.
    void TearDown() override { game_.reset(); }
    GameController* controller = nullptr;

private:
    std::optional<Launch> game_;
};

TEST_F(Completion, SavesTheNextLevelAndTheTotalOnce) {
    EXPECT_TRUE(GameController::IsCompleted());
    EXPECT_EQ(install.store->GetInt("Level", 0), 2);
    EXPECT_EQ(GameController::Level, 1) << "the running level keeps its number until the reload";
    EXPECT_EQ(install.store->GetInt("Diamond", 0), 25);
}

TEST_F(Completion, ShowsItsPanelAndReportsCompleteOnce) {
    EXPECT_TRUE(Launch::Shown("Canvas/PanelComplete"));
    // ElementsAre wants exactly these entries in this order, so a second "Complete 1" or a "Fail
    // 1" from the later calls would break it.
    EXPECT_THAT(Progressions(install.analytics), ElementsAre("Start 1", "Complete 1"));
}

// The shower stands over the runner, as high as the view's top-left corner reaches ten units
// ahead of him.
TEST_F(Completion, ShowersConfettiOverTheRunnerAtTheViewsTopCorner) {
    ASSERT_TRUE(LevelManager::Ins()->showerConfetti->activeSelf());
    const platform::Vector3 runner = controller->PC->transform()->position();
    // In viewport coordinates x 0 is the left edge and y 1 the top edge.
    const platform::Ray corner = platform::Camera::main()->ViewportPointToRay({0, 1});
    // Solves origin.z + direction.z * reach = runner.z + 10 for the length along the ray. With the
    // runner at z 0, the camera at z -6 and a direction.z of 0.8, reach is 16 / 0.8 = 20. The
    // height at that point is the shower's expected y.
    const float reach = (runner.z + 10 - corner.origin.z) / corner.direction.z;
    const platform::Vector3 shower = LevelManager::Ins()->showerConfetti->transform()->position();
    EXPECT_FLOAT_EQ(shower.x, runner.x);
    EXPECT_FLOAT_EQ(shower.z, runner.z);
    EXPECT_NEAR(shower.y, corner.origin.y + corner.direction.y * reach, 1e-3f);
}

TEST_F(GameFlow, GameOverInPlayReportsFailAndShowsItsPanel) {
    install.store->SetInt("Level", 12);
    // Without this the launch would count as the first one and turn vibration off, and the haptic
    // expected at the end would not come.
    install.store->SetInt("FirstLaunch", 0);
    install.store->SetInt("Vibration", 1);
    Launch game;
    game.Tap({0.5f, 0.5f});
    GameController::Ins()->GameOver();
    // The second call comes in the GAMEOVER state and must add neither a report nor a haptic.
    GameController::Ins()->GameOver();
    EXPECT_TRUE(GameController::IsGameOver());
    EXPECT_TRUE(Launch::Shown("Canvas/PanelGameOver"));
    EXPECT_FALSE(Launch::Shown("Canvas/PanelHUD"));
    EXPECT_THAT(Progressions(install.analytics), ElementsAre("Start 12", "Fail 12"));
    EXPECT_THAT(install.haptics.names(), ElementsAre("medium impact"));
}

// One row of the table: the bar is sent to target while the game is in state, and the remaining
// fields are what must hold one frame later. fill differs from target when the target is below
// zero, as the bar stops at 0.
struct HealthCase {
    const char* name;
    GameState state;
    float target;
    float fill;
    GameState after;  // the state once the bar has reacted
    bool playerOut;   // the player died or made his finish turn
    bool dances;      // the finish turn started
};

class HealthBar : public GameFlow, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthBar, FillsAndReactsToAnEmptyBarByState) {
    const HealthCase& c = GetParam();
    Launch game;
    game.Frames(1);
    // Set after the first frame, so the scene is up and running and the bar meets an empty value
    // in just this state.
    GameController::State = c.state;
    Player* player = GameController::Ins()->PC.get();
    ASSERT_NE(player, nullptr);
    CanvasController::Ins()->HealthBar(c.target);
    // One frame is enough both for the bar to take its new fill and for the reaction to an empty
    // one.
    game.Frames(1);
    EXPECT_FLOAT_EQ(CanvasController::Ins()->healthBar->fillAmount(), c.fill);
    EXPECT_EQ(GameController::State, c.after);
    // isDead is also set for the finish turn, so it does not tell a death from a dance; the state
    // and the branches below do.
    EXPECT_EQ(player->isDead, c.playerOut);
    if (c.playerOut && !c.dances) {
        // He falls as a ragdoll, every bone given a push down.
        ASSERT_FALSE(player->_rigids.empty());
        // Each part is checked, not just the hips, so a bone left out of the push shows up by
        // name.
        for (const RigidComponent& part : player->_rigids) {
            EXPECT_LT(part.RigidBody->velocity().y, -0.5f) << part.RigidBody->gameObject()->name();
        }
    }
    if (c.dances) {
        // At 60 frames a second this is one second, time for the turn to end.
        game.Frames(60);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared: 1 means equal orientation.
        EXPECT_NEAR(std::abs(glm::dot(player->transform()->rotation(), platform::Euler(0, 180, 0))), 1.0f, 1e-5f)
            << "faces back down the course";
        EXPECT_EQ(GameController::State, LEVELEND) << "an empty bar at the finish does not end the game";
    }
}

// The targets follow n * -0.05 + 1 for n enemies: one gives 0.95, twenty give 0 and twenty-one
// about -0.05, which shows as 0. An empty bar kills only in PLAYING and starts the turn only in
// LEVELEND; in the other three states nothing changes.
INSTANTIATE_TEST_SUITE_P(
    States, HealthBar,
    ::testing::Values(HealthCase{"OneEnemy", PLAYING, 0.95f, 0.95f, PLAYING, false, false},
                      HealthCase{"Full", PLAYING, 1.0f, 1.0f, PLAYING, false, false},
                      // (n x -0.05) + 1 in single precision: twenty enemies give exactly 0.
                      HealthCase{"TwentiethEnemyKills", PLAYING, 20 * -0.05f + 1, 0.0f, GAMEOVER, true, false},
                      HealthCase{"BelowZeroKills", PLAYING, 21 * -0.05f + 1, 0.0f, GAMEOVER, true, false},
                      HealthCase{"EmptyAtTheFinishDances", LEVELEND, 0.0f, 0.0f, LEVELEND, true, true},
                      HealthCase{"EmptyInTheMenu", STARTING, 0.0f, 0.0f, STARTING, false, false},
                      HealthCase{"EmptyAfterCompletion", COMPLETE, 0.0f, 0.0f, COMPLETE, false, false},
                      HealthCase{"EmptyAfterGameOver", GAMEOVER, -1.0f, 0.0f, GAMEOVER, false, false}),
    test::CaseNames{});

TEST_F(GameFlow, CollectedDiamondCountsOnTheCounterTheSaveAndTheLevel) {
    install.store->SetInt("Diamond", 41);
    Launch game;
    game.Frames(1);
    // Each call counts one diamond: the saved 41 becomes 42 on the label and in the store, while
    // the level's own count goes from 0 to 1.
    CanvasController::Ins()->SetDiamondAmount();
    EXPECT_EQ(Launch::Find("Canvas/DiamondCounter/Amount")->GetComponent<platform::Text>()->text(), "42");
    EXPECT_EQ(install.store->GetInt("Diamond", 0), 42);
    EXPECT_EQ(GameController::Ins()->earnedDiamond, 1);
}

// The run's result line tells the diamond total the player keeps: after a game over that is
// the saved one, every pick-up included, while the controller's own total waits for the next
// scene to read it.
TEST_F(GameFlow, AfterAGameOverTheReportedTotalIsTheSavedOne) {
    install.store->SetInt("Diamond", 17);
    Launch game;
    // A game over only takes effect in play, so the run is started first.
    game.Tap({0.5f, 0.5f});
    CanvasController::Ins()->SetDiamondAmount();
    CanvasController::Ins()->SetDiamondAmount();
    GameController::Ins()->GameOver();
    nlohmann::json diamonds;
    // Each field is a function that works out its value when called, so calling it here, after the
    // game over, gives what a report at this moment would say. If no field had this name, diamonds
    // would stay null and the comparison with 19 would fail.
    for (const auto& [name, field] : platform::RunReport::fields()) {
        if (name == "diamonds") diamonds = field();
    }
    // 17 saved before the launch plus two pick-ups.
    EXPECT_EQ(install.store->GetInt("Diamond", 0), 19);
    EXPECT_EQ(diamonds["total"], 19) << diamonds.dump();
}

// Passes every change on to the real store and notes the keys of each write to the file.
class WriteLog final : public platform::PreferenceBackend {
public:
    explicit WriteLog(const std::filesystem::path& file) : real_(platform::OpenPlatformPreferences(file)) {}
    // One inner list per write: a Save adds a list with a single key, a SaveAll one list with all
    // its keys. Two separate saves thus look different from one joint save. Erasing is passed on
    // but not noted.
    std::vector<std::vector<std::string>> writes;

    std::string Where() const override { return real_->Where(); }
    bool persistent() const override { return real_->persistent(); }
    std::optional<platform::StoredPreference> Find(std::string_view key, std::string* error) const override {
        return real_->Find(key, error);
    }
    std::optional<std::string> Save(std::string_view key, const platform::StoredPreference& value) override {
        // Noted before the real write, so an attempt that fails is listed as well.
        writes.push_back({std::string(key)});
        return real_->Save(key, value);
    }
    std::optional<std::string> SaveAll(const std::vector<platform::StoredEntry>& entries) override {
        std::vector<std::string> keys;
        for (const auto& entry : entries) keys.push_back(entry.key);
        writes.push_back(keys);
        return real_->SaveAll(entries);
    }
    std::optional<std::string> Erase(std::string_view key) override { return real_->Erase(key); }
    std::optional<std::string> EraseAll() override { return real_->EraseAll(); }
    std::vector<platform::StoredEntry> List(std::string* error) const override { return real_->List(error); }

private:
    std::unique_ptr<platform::PreferenceBackend> real_;
};

TEST_F(GameFlow, CompletionSavesTheNextLevelAndTheDiamondTotalInOneWrite) {
    auto backend = std::make_unique<WriteLog>(install.temp.Path() / "prefs.sqlite");
    // The store takes over the backend below; this pointer stays valid for as long as that store
    // lives.
    WriteLog* log = backend.get();
    auto store = platform::PreferenceStore::OpenOn(install.temp.Path() / "prefs.sqlite", std::move(backend));
    // Must come before the launch, so that the game reads and writes through the logging store
    // from its first frame.
    platform::Prefs::Install(store.get());
    Launch game;
    game.Frames(1);
    // Drops what the launch itself wrote, such as the FirstLaunch and Vibration values of a fresh
    // save.
    log->writes.clear();
    GameController::State = LEVELEND;
    GameController::Diamond = 21;
    GameController::Ins()->LevelComplete();
    // The outer matcher allows exactly one write; the inner one takes its two keys in either
    // order.
    EXPECT_THAT(log->writes, ElementsAre(UnorderedElementsAre("Level", "Diamond")));
    EXPECT_EQ(store->GetInt("Level"), 2);
    EXPECT_EQ(store->GetInt("Diamond"), 21);
    // Puts the fixture's store back before the local one is destroyed at the end of the test, so
    // the global preferences never point to a dead store.
    platform::Prefs::Install(install.store.get());
}

TEST_F(GameFlow, ADiskThatFillsDuringPlayKeepsTheRunsProgressForTheNextLevel) {
    Launch game;
    game.Frames(1);
    GameController::State = LEVELEND;
    GameController::Diamond = 30;
    {
        // Both objects last for this block only: the disk is full just while the completion saves.
        test::FullDisk full;
        test::LogCapture log;
        GameController::Ins()->LevelComplete();
        EXPECT_TRUE(log.Contains("only until the game closes", platform::LogLevel::Error)) << log.Text();
    }
    // The reload reads the preferences again. The write to the file failed, so the 2 and the 30
    // can only come from what the store still holds in memory.
    GameController::Ins()->Retry();
    game.Frames(2);
    EXPECT_EQ(GameController::Level, 2) << "the reloaded scene plays the next level";
    EXPECT_EQ(GameController::Diamond, 30);
}

TEST_F(GameFlow, ADiamondCollectedAtTheLimitOfTheCounterLeavesItThere) {
    install.store->SetInt("Diamond", std::numeric_limits<int>::max());
    Launch game;
    game.Frames(1);
    // Both counters stand at the largest int, where adding one more would overflow, which is
    // undefined for signed numbers in C++. The label, the save and the level's count must each
    // stay put.
    GameController::Ins()->earnedDiamond = std::numeric_limits<int>::max();
    CanvasController::Ins()->SetDiamondAmount();
    EXPECT_EQ(Launch::Find("Canvas/DiamondCounter/Amount")->GetComponent<platform::Text>()->text(),
              std::to_string(std::numeric_limits<int>::max()));
    EXPECT_EQ(install.store->GetInt("Diamond", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(GameController::Ins()->earnedDiamond, std::numeric_limits<int>::max());
}

// EarnedDiamondText writes the earnings as its panel first appears; on the game's panel the
// count-up on the same label then shows them counted from 0 (its own tests), so it is left out here.
TEST_F(GameFlow, CompletePanelShowsTheEarnedDiamondsWhenItFirstAppears) {
    Launch game;
    game.Frames(1);
    GameObject* label = Launch::Find("Canvas/PanelComplete/EarnedDiamond");
    label->GetComponent<EarnedCountUp>()->SetEnabled(false);
    // Set before the completion, because the label takes the number as the panel appears; a later
    // change is not what this test looks at.
    GameController::Ins()->earnedDiamond = 7;
    GameController::State = LEVELEND;
    GameController::Ins()->LevelComplete();
    game.Frames(1);
    EXPECT_EQ(label->GetComponent<platform::Text>()->text(), "7");
}

}  // namespace


/*
 * Runs the game as a state machine over one shared State value: a transition here writes State
 * first and then calls the canvas's PanelControl. Awake fills the shared values from the saved
 * ones, and Update turns a tap into play and the R key into a scene reload. LevelComplete and
 * GameOver each act from a single state, so repeated calls do nothing. The step into LEVELEND
 * comes from the finish flag's trigger, not from this class.
 */
#include "flow/GameController.h"

#include <string>

#include "flow/GameEvents.h"
#include "level/LevelManager.h"
#include "platform/app/run_report.h"
#include "platform/audio/audio.h"
#include "platform/input/input_module.h"
#include "platform/store/prefs.h"
#include "platform/core/engine.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "player/Player.h"
#include "services/AnalyticsManager.h"
#include "services/GameSound.h"
#include "services/Haptics.h"
#include "ui/CanvasController.h"
#include "util/A.h"
#include "util/SaturatingInt.h"

REGISTER_COMPONENT(GameController);
REGISTER_METHOD(GameController, Retry);

namespace {
const char* StateName(GameState state) {
    static const char* const names[] = {"STARTING", "PLAYING", "COMPLETE", "GAMEOVER", "SETTINGS", "LEVELEND"};
    // The names stand in the order of GameState's values, so a new state needs its name at the
    // same place; a value outside the range gives "?" instead of an index past the array.
    return state >= 0 && state <= LEVELEND ? names[state] : "?";
}
// A headless run's result line tells where the game ended up.
const platform::RunReportRegistration reportState("state", [] { return platform::Json(StateName(GameController::State)); });
const platform::RunReportRegistration reportLevel("level", [] { return platform::Json(GameController::Level); });
// Where the runner got to: every segment is 10 lower, so his height says how many jumps he made.
const platform::RunReportRegistration reportRunner("runner", [] {
    platform::GameObject* runner = platform::GameObject::FindWithTag("Player");
    if (!runner) return platform::Json(nullptr);
    const platform::Vector3 p = runner->transform()->position();
    Player* player = runner->GetComponent<Player>();
    // A tagged object without a Player component is reported as not dead.
    return platform::Json{{"x", p.x}, {"y", p.y}, {"z", p.z}, {"dead", player && player->isDead}};
});
}  // namespace

void GameController::Fields(platform::FieldVisitor& f) {
    f("haptics", haptics, platform::kNeeded);
    f("PC", PC, platform::kNeeded);
    f("LM", LM, platform::kNeeded);
    f.Cloned("jumpDownPS", jumpDownPS, platform::kNeeded);
}

void GameController::Awake() {
    // Must come before StartingGame, which reads Vibration and then clears FirstLaunch. On a first
    // launch the saved switch is therefore already false when it is read, although its default is
    // true.
    SetVibration();
    StartingGame();
}

void GameController::SetVibration() {
    if (A::GetData<bool>(Data::FirstLaunch).value_or(true)) A::SetData(Data::Vibration, false);
}

void GameController::StartingGame() {
    GE = GameEvents::Ins();
    CC = CanvasController::Ins();
    platform::Time::SetTargetFrameRate(60);
    // State outlives the scene, so after a reload it still holds the last game's COMPLETE or
    // GAMEOVER until this line.
    State = STARTING;
    CC->PanelControl();
    Level = A::GetData<int>(Data::Level).value_or(1);
    Diamond = A::GetData<int>(Data::Diamond).value_or(0);
    if (CC->diamonAmount) CC->diamonAmount->SetText(std::to_string(Diamond));
    Vibration = A::GetData<bool>(Data::Vibration).value_or(true);
    LoadSound();
    // Cleared last, so later scene loads skip SetVibration's write and keep the saved vibration
    // setting.
    if (A::GetData<bool>(Data::FirstLaunch).value_or(true)) A::SetData(Data::FirstLaunch, false);
}

// Stored once when missing, so the saved values always show the switch's state.
void GameController::LoadSound() {
    Sound = A::GetData<bool>(Data::Sound).value_or(true);
    if (!platform::Prefs::HasKey(DataKey(Data::Sound))) A::SetData(Data::Sound, Sound);
    platform::Audio::SetEnabled(Sound);
}

void GameController::Start() {
    if (AnalyticsManager::inst) AnalyticsManager::inst->GameStarted(Level);
}

void GameController::Update() {
    // A press over the UI does not start the run, so menu buttons can be used while STARTING.
    if (IsStarting() && platform::Input::pointerPressed() && !A::IsOverUI()) PlayingGame();
    if (platform::Input::KeyPressed(platform::Key::R)) Retry();
}

void GameController::PlayingGame() {
    GameSound::Play("tap");
    State = PLAYING;
    CC->PanelControl();
}

void GameController::LevelComplete() {
    // Passes only between the finish flag and completion; setting COMPLETE below shuts out a
    // second call, which would report and save again. Level keeps the finished number here: after
    // level 3 the store holds 4, which the next StartingGame reads.
    if (!IsLevelEnd()) return;
    if (AnalyticsManager::inst) AnalyticsManager::inst->GameFinished(true, Level);
    ShowConfetti();
    if (haptics) haptics->SuccessVibration(3);
    GameSound::Play("complete");
    State = COMPLETE;
    CC->PanelControl();
    // Together: a game killed between the two would keep the next level without the diamonds
    // multiplied in this one, which could never be earned back.
    A::SetData(DataTable{{Data::Level, DataValue(SaturatingAdd(Level, 1))}, {Data::Diamond, DataValue(Diamond)}});
}

void GameController::GameOver() {
    // A death past the finish flag, in LEVELEND, does not end the game here.
    if (!IsPlaying()) return;
    if (AnalyticsManager::inst) AnalyticsManager::inst->GameFinished(false, Level);
    if (haptics) haptics->HapticVibrate(2);
    GameSound::Play("gameover");
    State = GAMEOVER;
    CC->PanelControl();
}

void GameController::ShowConfetti() {
    if (!LM || !LM->showerConfetti || !PC) return;
    const platform::Vector3 player = PC->transform()->position();
    // As high as the top-left corner of the view reaches, ten units ahead of the player.
    const float y = A::ViewportToWorld(0, 1, player.z + 10).y;
    // Only the height comes from the view's corner; the confetti stands at the player's own x and
    // z.
    LM->showerConfetti->transform()->SetPosition({player.x, y, player.z});
    LM->showerConfetti->SetActive(true);
}

void GameController::Retry() {
    GameSound::Play("tap");
    platform::SceneManager::LoadScene(0);
}

#include "flow/GameController.h"

#include <string>

#include "flow/GameEvents.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_method.h"
#include "player/Player.h"
#include "ui/CanvasController.h"
#include "util/A.h"

REGISTER_COMPONENT(GameController);
REGISTER_UI_METHOD(GameController, Retry);

void GameController::Fields(platform::FieldVisitor& f) {
    f("PC", PC);
    f("LM", LM);
    f("jumpDownPS", jumpDownPS);
}

void GameController::Awake() {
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
    State = STARTING;
    CC->PanelControl();
    Level = A::GetData<int>(Data::Level).value_or(1);
    Diamond = A::GetData<int>(Data::Diamond).value_or(0);
    if (CC->diamonAmount) CC->diamonAmount->SetText(std::to_string(Diamond));
    Vibration = A::GetData<bool>(Data::Vibration).value_or(true);
    if (A::GetData<bool>(Data::FirstLaunch).value_or(true)) A::SetData(Data::FirstLaunch, false);
}

void GameController::Start() {}

void GameController::Update() {
    if (IsStarting() && platform::Input::pointerPressed() && !A::IsOverUI()) PlayingGame();
    if (platform::Input::KeyPressed(platform::Key::R)) Retry();
}

void GameController::PlayingGame() {
    State = PLAYING;
    CC->PanelControl();
}

void GameController::LevelComplete() {
    if (!IsLevelEnd()) return;
    State = COMPLETE;
    CC->PanelControl();
    A::SetData(Data::Level, Level + 1);
    A::SetData(Data::Diamond, Diamond);
}

void GameController::GameOver() {
    if (!IsPlaying()) return;
    State = GAMEOVER;
    CC->PanelControl();
}

void GameController::Retry() { platform::SceneManager::LoadScene(0); }

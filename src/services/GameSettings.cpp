/*
 * Keeps the vibration flag, its saved value and the off mark in step: each press flips the shared
 * flag, saves it and redraws the mark from it.
 */
#include "services/GameSettings.h"

#include "flow/GameController.h"
#include "platform/core/log.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "services/GameSound.h"
#include "util/A.h"

REGISTER_COMPONENT(GameSettings);
REGISTER_METHOD(GameSettings, VibrationToggle);

void GameSettings::Fields(platform::FieldVisitor& f) { f("VibrationOff", VibrationOff, platform::kNeeded); }

void GameSettings::Start() {
    if (!VibrationOff) {
        platform::Log::Error(platform::Concat(gameObject()->Path(),
                                              ": GameSettings.VibrationOff is not set; the button cannot show "
                                              "whether vibration is off"));
    }
    // Draws the mark from the current flag before any press.
    VirbrateButton();
}

void GameSettings::VibrationToggle() {
    // Flipped first, because the save and the mark below both read the new value.
    GameController::Vibration = !GameController::Vibration;
    A::SetData(Data::Vibration, DataValue(GameController::Vibration));
    GameSound::Play("tap");
    VirbrateButton();
}

void GameSettings::VirbrateButton() {
    if (VibrationOff) VibrationOff->SetActive(!GameController::Vibration);
}

/*
 * Keeps the sound flag, its saved value, the audio switch and the off mark in step. A press flips
 * the shared flag first, and each later step reads the new value from it.
 */
#include "services/SoundSettings.h"

#include "flow/GameController.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "services/GameSound.h"
#include "util/A.h"

REGISTER_COMPONENT(SoundSettings);
REGISTER_METHOD(SoundSettings, SoundToggle);

void SoundSettings::Fields(platform::FieldVisitor& f) { f("SoundOff", SoundOff, platform::kNeeded); }

void SoundSettings::Start() {
    // A missing mark is only reported; the button still switches and saves.
    if (!SoundOff) {
        platform::Log::Error(platform::Concat(gameObject()->Path(),
                                              ": SoundSettings.SoundOff is not set; the button cannot show "
                                              "whether sound is off"));
    }
    SoundButton();
}

void SoundSettings::SoundToggle() {
    GameController::Sound = !GameController::Sound;
    A::SetData(Data::Sound, DataValue(GameController::Sound));
    // Has to come before the tap is played, which would otherwise meet the old setting.
    platform::Audio::SetEnabled(GameController::Sound);
    // Switched on, the tap itself is the first sound heard; switched off, nothing is.
    GameSound::Play("tap");
    SoundButton();
}

void SoundSettings::SoundButton() {
    if (SoundOff) SoundOff->SetActive(!GameController::Sound);
}

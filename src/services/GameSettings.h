#pragma once
// The settings button: switches haptic feedback on and off, saves the choice and shows the
// off mark while it is off.
#include "platform/core/component.h"
#include "platform/core/fields.h"

class GameSettings : public platform::Component {
public:
    // The off mark on the button: visible exactly while vibration is off.
    platform::Ref<platform::GameObject> VibrationOff;

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    // Bound to the button in the scene as "GameSettings.VibrationToggle".
    void VibrationToggle();

private:
    void VirbrateButton();
};

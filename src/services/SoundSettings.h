#pragma once
// The sound button beside the vibration button: switches every sound on and off, saves the
// choice and shows the off mark while sound is off.
#include "platform/core/component.h"
#include "platform/core/fields.h"

class SoundSettings : public platform::Component {
public:
    // The off mark on the button: visible exactly while sound is off.
    platform::Ref<platform::GameObject> SoundOff;

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    // Bound to the button in the scene as "SoundSettings.SoundToggle".
    void SoundToggle();

private:
    void SoundButton();
};

#pragma once
// Switches a one-shot particle effect off: its object is deactivated once its particle system
// has run for the system's duration.
#include "platform/core/component.h"

class ParticleManager : public platform::Component {
public:
    void Start() override;

private:
    platform::Routine SwitchOffAfterDuration();
};

#pragma once
// The runner's footsteps: a soft step at the rhythm of his run while the finger holds him
// running, slower and deeper as the riders weigh him down, none in the air, none once he stops.
#include "platform/core/component.h"

class Player;

class Footsteps : public platform::Component {
public:
    void Start() override;
    void Update() override;

    // Between two steps of the light run [Units: s]; the load stretches it up to
    // (1 + kHeavyStretch) times as long at a full load.
    static constexpr float kStepInterval = 0.29f;
    static constexpr float kHeavyStretch = 0.6f;
    // The seconds from one step to the next at a run blend ("HangCount") of `load` [Limits: 0..1].
    static float StepInterval(float load);

private:
    bool Running() const;
    float Load() const;

    platform::Ref<Player> player;
    float untilStep = 0;  // [Units: s] until the next step may fall; 0 steps at once
};

#pragma once
// An attack state's handler for the runner's animation controller; leaving the state needs
// nothing from the game.
#include "platform/anim/state_behaviour.h"

class Attack : public platform::StateMachineBehaviour {
public:
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layerIndex) override;
};

#pragma once
// On the jump state of the runner's animation controller: leaving that state gives the
// runner his steering back.
#include "platform/anim/state_behaviour.h"

class JumpDown : public platform::StateMachineBehaviour {
public:
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layerIndex) override;
};

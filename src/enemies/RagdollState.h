#pragma once
// Where a ragdoll manager's character is between falling and standing again.
enum class RagdollState {
    Animated = 0,            // the animation drives the bones
    WaitStablePosition = 1,  // fallen, waiting for the body to lie still
    Ragdolled = 2,           // fallen for good until asked out
    BlendToAnim = 3,         // getting up: fading from the frozen fallen pose into the animation
};

#pragma once
// What the player and the enemies share: their animation controller, the "Run" parameter,
// the game controller, and whether they are out of the game.
#include "platform/anim/animator.h"
#include "platform/core/component.h"

class GameController;

class Character : public platform::Component {
public:
    void Awake() override;

    platform::Ref<platform::Animator> anim;
    const int runID = platform::Animator::StringToHash("Run");
    platform::Ref<GameController> GC;
    bool isDead = false;
};

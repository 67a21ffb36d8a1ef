#pragma once
// A stand-alone drag turner: turns its own object toward the finger's movement while the game
// is played, up to 90 degrees either side, without moving it.
#include "platform/core/component.h"
#include "platform/core/math.h"

class PlayerController : public platform::Component {
public:
    void Update() override;

    platform::Vector2 startMouse{0, 0};    // [Units: viewport]
    platform::Vector2 currentMouse{0, 0};  // [Units: viewport]
    bool holding = false;
};

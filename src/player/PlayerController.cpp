/*
 * Turns its object through DragTurn while the pointer is held during play, and clears holding
 * afterwards so a new press is not taken for the old drag.
 */
#include "player/PlayerController.h"

#include "flow/GameController.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/input/input_module.h"
#include "player/Steering.h"

REGISTER_COMPONENT(PlayerController);

void PlayerController::Update() {
    if (!GameController::IsPlaying()) return;
    if (platform::Input::pointerHeld()) {
        transform()->SetRotation(DragTurn(startMouse, currentMouse, holding, transform()->rotation(), 90));
    } else if (holding) {
        holding = false;
    }
}

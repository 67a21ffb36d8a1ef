/*
 * Turns the player's entry into the trigger into a call to Player::JumpDown; other colliders are
 * ignored, as is an unset player.
 */
#include "level/GroundExitTrigger.h"

#include "flow/GameController.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "player/Player.h"

REGISTER_COMPONENT(GroundExitTrigger);

void GroundExitTrigger::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (Player* player = GameController::Ins()->PC.get()) player->JumpDown();
}

#include "level/FinishFlagTrigger.h"

#include "flow/GameController.h"
#include "level/LevelManager.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"

REGISTER_COMPONENT(FinishFlagTrigger);

void FinishFlagTrigger::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    LevelManager* level = GameController::Ins()->LM.get();
    if (level && level->confetti) level->confetti->gameObject()->SetActive(true);
    // Straight into the finish zone, whatever the state; the HUD stays as it is.
    GameController::State = LEVELEND;
}

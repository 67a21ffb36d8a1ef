#include "flow/StaticState.h"

#include "flow/GameController.h"
#include "services/AnalyticsManager.h"

void ResetStaticGameState() {
    GameController::State = STARTING;
    GameController::Level = 1;
    GameController::Diamond = 0;
    GameController::Vibration = true;
    // The analytics component lives once per process; a new "process" starts without it.
    AnalyticsManager::inst = nullptr;
}

/*
 * Overwrites the one instance in place, so references such as GameController::State stay valid.
 */
#include "flow/StaticState.h"

void ResetStaticGameState() { staticGameState = StaticGameState{}; }

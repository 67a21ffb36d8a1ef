/*
 * Caches the object's own animator and the GameController instance on waking.
 */
#include "player/Character.h"

#include "flow/GameController.h"

void Character::Awake() {
    anim = GetComponent<platform::Animator>();
    GC = GameController::Ins();
}

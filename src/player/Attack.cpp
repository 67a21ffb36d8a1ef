/*
 * Registers Attack as a state behaviour whose exit handler does nothing.
 */
#include "player/Attack.h"

REGISTER_STATE_BEHAVIOUR(Attack);

void Attack::OnStateExit(platform::Animator&, const platform::AnimatorStateInfo&, int) {}

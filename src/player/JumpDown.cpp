/*
 * Clears isJumpDown when the state ends, provided the animator's object has a Player.
 */
#include "player/JumpDown.h"

#include "platform/anim/animator.h"
#include "player/Player.h"

REGISTER_STATE_BEHAVIOUR(JumpDown);

void JumpDown::OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
    if (Player* player = animator.GetComponent<Player>()) player->isJumpDown = false;
}

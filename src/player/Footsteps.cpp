#include "player/Footsteps.h"

#include <algorithm>

#include "flow/GameController.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "player/Player.h"
#include "services/GameSound.h"

REGISTER_COMPONENT(Footsteps);

float Footsteps::StepInterval(float load) { return kStepInterval * (1 + kHeavyStretch * std::clamp(load, 0.0f, 1.0f)); }

void Footsteps::Start() { player = GetComponent<Player>(); }

// The same conditions under which the player moves himself forward.
bool Footsteps::Running() const {
    if (!player || player->isDead || player->isJumpDown) return false;
    if (!GameController::IsPlaying() && !GameController::IsLevelEnd()) return false;
    return platform::Input::pointerHeld();
}

float Footsteps::Load() const { return player && player->anim ? player->anim->GetFloat(player->hangCountID) : 0.0f; }

void Footsteps::Update() {
    // The rhythm runs on while he stands: a finger lifted for a moment picks the stride up
    // where it was, and one lifted for longer than a stride steps as it comes down.
    untilStep = std::max(0.0f, untilStep - platform::Time::deltaTime());
    if (!Running() || untilStep > 0) return;
    const float load = std::clamp(Load(), 0.0f, 1.0f);
    // Heavier steps sound lower and a little firmer.
    GameSound::Play("step", 0.45f + 0.2f * load, 1.0f - 0.25f * load);
    untilStep = StepInterval(load);
}

#include "platform/input/input_module.h"

namespace platform {

void InputModule::PollInput(int frame, Vector2 screenSize) {
    if (source_) source_->Poll(frame, screenSize, state_);
}

void InputModule::BeginInputFrame() { state_.BeginFrame(); }

const InputSnapshot& Input::snapshot() {
    static const InputSnapshot none;
    // Found, never made here: this may run inside the engine's walk over its modules.
    const InputModule* input = Engine::Current().FindModule<InputModule>();
    return input ? input->snapshot() : none;
}

}  // namespace platform

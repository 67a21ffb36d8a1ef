#pragma once
// The engine's input: a module of the engine that polls the input source into the state once
// a frame, first of all (step 1 of Engine::RunFrame), and the frame's snapshot as the game
// reads it (platform::Input). The engine itself knows only the two hooks it calls.
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace platform {

class InputModule final : public EngineSystem {
public:
    InputState& state() { return state_; }
    const InputSnapshot& snapshot() const { return state_.Current(); }
    // Not owned; null for none.
    void SetSource(InputSource* source) { source_ = source; }

    void PollInput(int frame, Vector2 screenSize) override;
    void BeginInputFrame() override;

private:
    InputState state_;
    InputSource* source_ = nullptr;
};

// The engine's input state, where backends and tests push events (made on first use).
inline InputState& InputOf(Engine& engine) { return engine.Module<InputModule>().state(); }
inline void SetInputSource(Engine& engine, InputSource* source) { engine.Module<InputModule>().SetSource(source); }

// The current engine's frame snapshot: pointer in screen pixels, origin bottom-left. An engine
// that was never given input reads as no finger and no key.
struct Input {
    static const InputSnapshot& snapshot();
    static bool pointerPressed() { return snapshot().pointerPressed; }
    static bool pointerHeld() { return snapshot().pointerHeld; }
    static bool pointerReleased() { return snapshot().pointerReleased; }
    static Vector2 pointerPosition() { return snapshot().pointerPosition; }
    static bool KeyPressed(Key key) { return snapshot().KeyPressed(key); }
};

}  // namespace platform

#pragma once
// The tests' frame step: the fixed frame time a headless run uses, and an engine stepped by it.
#include "platform/core/engine.h"

namespace test {

// [Units: s] one frame of a headless run (1/60 s).
inline constexpr float kFrame = 1.0f / 60.0f;
// [Units: s] an exact binary fraction of a second, for steps that must add up to a duration
// exactly (a half-second fade in eight steps).
inline constexpr float kExactStep = 0.0625f;

inline void RunFrames(platform::Engine& engine, int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) engine.RunFrame(dt);
}

}  // namespace test

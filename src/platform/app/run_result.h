#pragma once
// What a run's result line says: frames, game time, wall time, seed, objects, scene loads
// and every field the game reports (state, level, runner ...). A replay of the run gives the
// same line, wall time aside.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"

namespace platform {

// After the engine's last frame; `wallSeconds` is how long the run took on the clock.
nlohmann::json RunResult(Engine& engine, uint64_t seed, double wallSeconds);

}  // namespace platform

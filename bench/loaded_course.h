#pragma once
// The game's content loaded into a fresh engine, ready for the level builder: the course of
// `level` is built by the engine's first frame. Null (the reason logged) when the content does
// not load. Shared by the benchmarks that build or play a course.
#include <memory>
#include <string>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

inline std::unique_ptr<platform::Engine> LoadedCourse(int level) {
    platform::EngineOptions options;
    options.contentDir = STAIRRUN_SOURCE_CONTENT_DIR;
    auto engine = std::make_unique<platform::Engine>(options);
    ResetStaticGameState();
    std::string error;
    if (!engine->LoadContent(error)) {
        platform::Log::Error(error);
        return nullptr;
    }
    GameController::Level = level;  // read by the builder at its start, after the controller's creation
    return engine;
}

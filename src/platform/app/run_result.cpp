#include "platform/app/run_result.h"

#include "platform/app/run_report.h"

namespace platform {

nlohmann::json RunResult(Engine& engine, uint64_t seed, double wallSeconds) {
    nlohmann::json result = {{"frames", engine.time().frameCount() + 1},
                             {"seconds", engine.time().time()},
                             {"wall_seconds", wallSeconds},
                             {"seed", seed},
                             {"objects", engine.scene().objectCount()},
                             {"scene_loads", engine.sceneLoadCount()}};
    for (const auto& [name, field] : RunReport::fields()) result[name] = field();
    return result;
}

}  // namespace platform

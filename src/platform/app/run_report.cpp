#include "platform/app/run_report.h"

#include <iostream>

#include "platform/core/engine.h"

namespace platform {
namespace {
std::vector<std::pair<std::string, RunReportField>>& Fields() {
    static std::vector<std::pair<std::string, RunReportField>> fields;
    return fields;
}
}  // namespace

void RunReport::Add(std::string name, RunReportField field) { Fields().emplace_back(std::move(name), field); }

const std::vector<std::pair<std::string, RunReportField>>& RunReport::fields() { return Fields(); }

nlohmann::json RunResult(Engine& engine, int frames, double wallSeconds, uint64_t seed) {
    nlohmann::json result = {{"frames", frames},
                             {"seconds", engine.time().time()},
                             {"wall_seconds", wallSeconds},
                             {"seed", seed},
                             {"objects", engine.scene().objectCount()},
                             {"scene_loads", engine.sceneLoadCount()}};
    for (const auto& [name, field] : RunReport::fields()) result[name] = field();
    return result;
}

void PrintRunResult(const nlohmann::json& result) { std::cout << "result " << result.dump() << std::endl; }

}  // namespace platform

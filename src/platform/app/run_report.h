#pragma once
// The result line a run ends with, headless or in a window, and the values it reports besides
// frames and time. Game code adds its own (the game state, the level) without the app knowing
// about them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using RunReportField = nlohmann::json (*)();

class RunReport {
public:
    static void Add(std::string name, RunReportField field);
    static const std::vector<std::pair<std::string, RunReportField>>& fields();
};

class Engine;

// {"frames":…, "seconds":…, "wall_seconds":…, "seed":…, "objects":…, "scene_loads":…} and
// every registered field, as the result line shows it.
nlohmann::json RunResult(Engine& engine, int frames, double wallSeconds, uint64_t seed);
// Prints "result {…}" as a line of its own on standard output.
void PrintRunResult(const nlohmann::json& result);

struct RunReportRegistration {
    RunReportRegistration(const char* name, RunReportField field) { RunReport::Add(name, field); }
};

}  // namespace platform

#pragma once
// Values a headless run reports on its result line besides frames and time. Game code adds
// its own (the game state, the level) without the app knowing about them.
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

struct RunReportRegistration {
    RunReportRegistration(const char* name, RunReportField field) { RunReport::Add(name, field); }
};

}  // namespace platform

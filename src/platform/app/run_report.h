#pragma once
// Values a headless run reports on its result line besides frames and time, and those the
// page's state tells (window.stairrun.state()). Game code adds its own (the game state, the
// level, the saved diamonds) without the app knowing about them.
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
    // The page's state has every run report field, then these, which replace one of the same
    // name (the page tells the saved diamond total where the result line tells the level's).
    static void AddPageField(std::string name, RunReportField field);
    static const std::vector<std::pair<std::string, RunReportField>>& pageFields();
};

struct RunReportRegistration {
    RunReportRegistration(const char* name, RunReportField field) { RunReport::Add(name, field); }
};

struct PageReportRegistration {
    PageReportRegistration(const char* name, RunReportField field) { RunReport::AddPageField(name, field); }
};

}  // namespace platform

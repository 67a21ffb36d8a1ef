/*
 * Keeps one process-wide list of named report callbacks, in the order they were added.
 */
#include "platform/app/run_report.h"

namespace platform {
namespace {
std::vector<std::pair<std::string, RunReportField>>& Fields() {
    // Created on first use, so registrations during static initialization can already fill it.
    static std::vector<std::pair<std::string, RunReportField>> fields;
    return fields;
}
}  // namespace

void RunReport::Add(std::string name, RunReportField field) { Fields().emplace_back(std::move(name), field); }

const std::vector<std::pair<std::string, RunReportField>>& RunReport::fields() { return Fields(); }

}  // namespace platform

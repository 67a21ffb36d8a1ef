/*
 * Keeps two separate lists of named report fields, one for the result line and one for the page,
 * in the order added and without checking for duplicate names.
 */
#include "platform/app/run_report.h"

namespace platform {
namespace {
using Fields = std::vector<std::pair<std::string, RunReportField>>;

// Built on first use, so fields can be added even during static initialisation.
Fields& ResultLineFields() {
    static Fields fields;
    return fields;
}

Fields& PageFields() {
    static Fields fields;
    return fields;
}
}  // namespace

void RunReport::Add(std::string name, RunReportField field) { ResultLineFields().emplace_back(std::move(name), field); }

const Fields& RunReport::fields() { return ResultLineFields(); }

void RunReport::AddPageField(std::string name, RunReportField field) { PageFields().emplace_back(std::move(name), field); }

const Fields& RunReport::pageFields() { return PageFields(); }

}  // namespace platform

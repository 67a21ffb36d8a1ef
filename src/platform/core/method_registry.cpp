/*
 * Maps "Type.Method" names to the functions that find and call them. Static initialisers fill the
 * one registry, which is built on first use, so their order across source files does not matter.
 */
#include "platform/core/method_registry.h"

#include <algorithm>
#include <cassert>

namespace platform {

MethodRegistry& MethodRegistry::Instance() {
    static MethodRegistry registry;
    return registry;
}

void MethodRegistry::Register(Entry entry) {
    // Registered once per method from a static initialiser; a second one is a copy-paste slip.
    assert(byName_.find(entry.name) == byName_.end() && "method registered twice");
    // With asserts compiled out, the first registration stays and the later one is ignored.
    if (byName_.count(entry.name)) return;
    // Each entry has its own allocation, so the pointers in byName_ and those returned by Find
    // survive growth of the vector.
    entries_.push_back(std::make_unique<Entry>(std::move(entry)));
    byName_.emplace(entries_.back()->name, entries_.back().get());
}

const MethodRegistry::Entry* MethodRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> MethodRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string MethodRegistry::KnownNames() const {
    const std::vector<std::string> names = Names();
    if (names.empty()) return "none are registered";
    std::string known = "known: ";
    for (size_t i = 0; i < names.size(); ++i) known += (i ? ", " : "") + names[i];
    return known;
}

}  // namespace platform

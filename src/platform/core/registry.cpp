/*
 * Keeps one table of component classes, searchable by name or by C++ type. Each entry is allocated
 * on its own, so the pointers in both indexes stay valid while the list grows. The TypeName
 * helpers go from an object's type back to its registered name, with a fallback for unregistered
 * classes.
 */
#include "platform/core/registry.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace platform {

// Built on first use, so static initialisers in other source files can register in whatever order
// they run.
ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(std::string name, Factory create, std::type_index type) {
    // Two classes under one name would make content files ambiguous.
    assert(!byName_.count(name) && "component registered twice");
    auto entry = std::make_unique<Entry>(Entry{std::move(name), create, type});
    byName_[entry->name] = entry.get();
    byType_.emplace(type, entry.get());
    entries_.push_back(std::move(entry));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) const {
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Sorted because registration order across source files is not fixed.
std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

namespace detail {
std::string ComponentTypeName(const std::type_info& type) {
    const auto* entry = ComponentRegistry::Instance().Find(std::type_index(type));
    return entry ? entry->name : std::string("component");
}
}  // namespace detail

// typeid(*this) gives the derived class; the view points into the registry's entry.
std::string_view Component::TypeName() const {
    const auto* entry = ComponentRegistry::Instance().Find(std::type_index(typeid(*this)));
    return entry ? std::string_view(entry->name) : std::string_view("Component");
}

}  // namespace platform

/*
 * Keeps a process-wide table from class name to factory function, filled by registration objects
 * during static initialisation and searched by name.
 */
#include "platform/anim/state_behaviour.h"

#include "platform/core/log.h"

namespace platform {

StateBehaviourRegistry& StateBehaviourRegistry::Instance() {
    // Built on the first call, so registrations in other source files work whatever order their
    // static objects are made in.
    static StateBehaviourRegistry registry;
    return registry;
}

void StateBehaviourRegistry::Register(std::string name, Factory create) {
    if (factories_.count(name)) {
        Log::Error(Concat("state behaviour '", name, "' is registered twice; keeping the first"));
        return;
    }
    factories_.emplace(std::move(name), create);
}

StateBehaviourRegistry::Factory StateBehaviourRegistry::Find(std::string_view name) const {
    const auto it = factories_.find(std::string(name));
    return it == factories_.end() ? nullptr : it->second;
}

}  // namespace platform

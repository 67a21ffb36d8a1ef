/*
 * Collects component factories during static initialisation and looks them up later by name or
 * type. The macro defines a static ComponentRegistration whose constructor passes the class name,
 * a factory and the type to the single registry. Find returns null for a class that was not
 * registered.
 */
#pragma once
// Component types by name, so content files can name them. Each component's .cpp registers
// its class once:
//
//     REGISTER_COMPONENT(GameController);
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    struct Entry {
        std::string name;
        Factory create;
        std::type_index type;
    };

    static ComponentRegistry& Instance();

    void Register(std::string name, Factory create, std::type_index type);
    const Entry* Find(std::string_view name) const;
    const Entry* Find(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string, const Entry*> byName_;
    std::unordered_map<std::type_index, const Entry*> byType_;
};

template <class T>
struct ComponentRegistration {
    explicit ComponentRegistration(const char* name) {
        ComponentRegistry::Instance().Register(
            name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, typeid(T));
    }
};

}  // namespace platform

// Type is both turned into the registered name and pasted into a variable name, so it must be a
// plain identifier without a namespace qualifier.
#define REGISTER_COMPONENT(Type) \
    static const ::platform::ComponentRegistration<Type> componentRegistration_##Type { #Type }

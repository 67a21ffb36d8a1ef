#pragma once
// Component methods callable by name from content: a UI control's event ("onClick") and an
// animation clip's events both name a method as "Type.Method" and call it on a component.
//
// A method becomes callable with one line in the component's .cpp, next to its
// REGISTER_COMPONENT:
//
//     REGISTER_METHOD(GameController, Retry);      // called as "GameController.Retry"
//
// The method is public and takes no arguments; a result is ignored.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"

namespace platform {

class Component;

class MethodRegistry {
public:
    struct Entry {
        std::string name;  // "Type.Method"
        std::type_index type;
        // The object's first component of the method's type, or null.
        Component* (*find)(const GameObject& object);
        void (*invoke)(Component& target);
    };

    static MethodRegistry& Instance();

    void Register(Entry entry);
    const Entry* Find(std::string_view name) const;
    // Every registered name, sorted (for messages).
    std::vector<std::string> Names() const;
    // "known: A.B, C.D" or "none are registered", for the message about an unknown name.
    std::string KnownNames() const;

private:
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string, const Entry*> byName_;
};

template <class T>
struct MethodRegistration {
    MethodRegistration(const char* name, void (*invoke)(Component&)) {
        MethodRegistry::Instance().Register(
            {name, typeid(T), [](const GameObject& object) -> Component* { return object.GetComponent<T>(); },
             invoke});
    }
};

}  // namespace platform

#define REGISTER_METHOD(Type, Method)                                                                   \
    static const ::platform::MethodRegistration<Type> methodRegistration_##Type##_##Method {            \
        #Type "." #Method, [](::platform::Component& target) { static_cast<Type&>(target).Method(); } \
    }

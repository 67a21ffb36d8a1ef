#pragma once
// What user-interface controls call: bindings of named component methods (see
// core/method_registry.h for how a method becomes callable by name).
//
// A control's event field (Button's "onClick") lists its bindings, each the object that holds
// the component and the method, called in the listed order:
//
//     "onClick": [ { "target": "Canvas/PanelComplete/Next", "method": "GameController.Retry" } ]
//
// "target" is an object path as in any reference (see content.h); the method runs on the
// first component of the method's type on that object. Loading stops with a message naming
// the file, object, component, field and list element for an unknown method, a target that
// resolves to nothing or lacks the component, or a malformed binding.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/method_registry.h"
#include "platform/core/object.h"

namespace platform {

// One bound call: a method and the component it runs on.
struct UiMethodBinding {
    const MethodRegistry::Entry* method = nullptr;
    Ref<Component> target;

    // Calls the method. False, with nothing called, when the binding is empty or its target
    // has been destroyed.
    bool Invoke() const;
    // "GameController.Retry on Main/GameController", for messages.
    std::string Describe() const;
};

// What a control does when it fires: the bindings from content, in order, then the listeners
// that code added. Clones copy the bindings (retargeted into the clone where they point inside
// the cloned tree) but not the listeners.
class UiEvent {
public:
    using Listener = std::function<void()>;

    const std::vector<UiMethodBinding>& bindings() const { return bindings_; }
    void SetBindings(std::vector<UiMethodBinding> bindings) { bindings_ = std::move(bindings); }
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

    // A binding whose target is gone is reported as an error naming `source` and skipped.
    // Bindings and listeners added while it runs are called from the next time on.
    void Invoke(const GameObject& source, const char* eventName) const;

private:
    friend struct FieldCodec<UiEvent>;
    std::vector<UiMethodBinding> bindings_;
    std::vector<Listener> listeners_;
};

// Content form of a binding: { "target": "<object path>", "method": "Type.Method" }.
template <>
struct FieldCodec<UiMethodBinding> {
    static const char* Name() { return "UI method binding"; }
    static bool Load(const Json& v, UiMethodBinding& out, FieldLoadContext& context, std::string& error);
    static Json Save(const UiMethodBinding& v);
    static void Copy(const UiMethodBinding& from, UiMethodBinding& to);
};

// Content form of an event: a list of bindings.
template <>
struct FieldCodec<UiEvent> {
    static const char* Name() { return "list of UI method bindings"; }
    static bool Load(const Json& v, UiEvent& out, FieldLoadContext& context, std::string& error);
    static Json Save(const UiEvent& v);
    static void Copy(const UiEvent& from, UiEvent& to);
};

}  // namespace platform

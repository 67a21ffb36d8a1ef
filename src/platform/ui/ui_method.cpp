/*
 * Connects controls to component methods by name. Loading a binding checks its JSON, looks the
 * method up in the registry and defers the target, which ResolveTarget later turns into the
 * component the method runs on. Firing an event then calls its bindings and after them its code
 * listeners. A binding must have its method before its target is resolved, because the method
 * decides which component to look for.
 */
#include "platform/ui/ui_method.h"

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace platform {

// ---- bindings ----

bool UiMethodBinding::Invoke() const {
    Component* component = target.get();
    if (!method || !component) return false;
    method->invoke(*component);
    return true;
}

std::string UiMethodBinding::Describe() const {
    const std::string name = method ? method->name : std::string("(no method)");
    const Component* component = target.get();
    return component ? name + " on " + component->gameObject()->Path() : name + " on a destroyed object";
}

void UiEvent::Invoke(const GameObject& source, const char* eventName) const {
    // Both lists are copied because a called method may change this event, and growing or
    // replacing a vector while it is being walked would invalidate the loop.
    const std::vector<UiMethodBinding> bindings = bindings_;
    const std::vector<Listener> listeners = listeners_;
    for (const UiMethodBinding& binding : bindings) {
        if (!binding.Invoke()) {
            Log::Error(Concat(source.Path(), ": ", eventName, ": cannot call ", binding.Describe(), "; skipped"));
        }
    }
    for (const Listener& listener : listeners) listener();
}

// ---- content ----

namespace {

bool ResolveTarget(void* field, GameObject* object, std::string& error) {
    auto& binding = *static_cast<UiMethodBinding*>(field);
    // method is not null here: Load defers a target only after the registry has found its method.
    Component* component = binding.method->find(*object);
    if (!component) {
        const std::string& name = binding.method->name;
        // The part before the dot names the component type, so "GameController.Retry" gives
        // "GameController". Without a dot, find returns npos and substr keeps the whole name.
        error = "object '" + object->Path() + "' has no " + name.substr(0, name.find('.')) + " for '" + name + "'";
        return false;
    }
    binding.target = component;
    return true;
}

bool ReadString(const Json& binding, const char* key, std::string& out, std::string& error) {
    const auto it = binding.find(key);
    if (it == binding.end()) {
        error = std::string("a binding needs \"") + key + "\"";
        return false;
    }
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a string, got " + DescribeJson(*it);
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

bool FieldCodec<UiMethodBinding>::Load(const Json& v, UiMethodBinding& out, FieldLoadContext& context,
                                       std::string& error) {
    // Starts from an empty binding, so a failed load cannot keep an earlier method or target.
    out = {};
    if (!v.is_object()) {
        error = "expected {\"target\": \"<object path>\", \"method\": \"Type.Method\"}, got " + DescribeJson(v);
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        // Checked before the required keys are read, so a misspelt key is reported by its name and
        // not as a missing one.
        if (key != "target" && key != "method") {
            error = "unknown key '" + key + "' in a binding (keys: target, method)";
            return false;
        }
    }
    std::string method, target;
    if (!ReadString(v, "method", method, error) || !ReadString(v, "target", target, error)) return false;
    out.method = MethodRegistry::Instance().Find(method);
    if (!out.method) {
        error = "unknown UI method '" + method + "' (" + MethodRegistry::Instance().KnownNames() + ")";
        return false;
    }
    // Hands over the address of out, so the binding must stay where it is until the target has
    // been resolved.
    context.DeferReference(&out, target, &ResolveTarget);
    return true;
}

Json FieldCodec<UiMethodBinding>::Save(const UiMethodBinding& v) {
    return {{"target", FieldCodec<Ref<Component>>::Save(v.target)}, {"method", v.method ? v.method->name : ""}};
}

void FieldCodec<UiMethodBinding>::Copy(const UiMethodBinding& from, UiMethodBinding& to) {
    to.method = from.method;
    FieldCodec<Ref<Component>>::Copy(from.target, to.target);
}

bool FieldCodec<UiEvent>::Load(const Json& v, UiEvent& out, FieldLoadContext& context, std::string& error) {
    // Loaded in place: the deferred targets point into this list, which must not move afterwards.
    return FieldCodec<std::vector<UiMethodBinding>>::Load(v, out.bindings_, context, error);
}

Json FieldCodec<UiEvent>::Save(const UiEvent& v) { return FieldCodec<std::vector<UiMethodBinding>>::Save(v.bindings()); }

void FieldCodec<UiEvent>::Copy(const UiEvent& from, UiEvent& to) {
    // Built in a local list and moved in whole, which replaces the bindings of `to` and leaves its
    // listeners as they were.
    std::vector<UiMethodBinding> bindings;
    FieldCodec<std::vector<UiMethodBinding>>::Copy(from.bindings(), bindings);
    to.SetBindings(std::move(bindings));
}

}  // namespace platform

#include "platform/ui/ui_method.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace platform {

// ---- registry ----

UiMethodRegistry& UiMethodRegistry::Instance() {
    static UiMethodRegistry registry;
    return registry;
}

void UiMethodRegistry::Register(Entry entry) {
    // Registered once per method from a static initialiser; a second one is a copy-paste slip.
    assert(byName_.find(entry.name) == byName_.end() && "UI method registered twice");
    if (byName_.count(entry.name)) return;
    entries_.push_back(std::make_unique<Entry>(std::move(entry)));
    byName_.emplace(entries_.back()->name, entries_.back().get());
}

const UiMethodRegistry::Entry* UiMethodRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> UiMethodRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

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

std::string KnownMethods() {
    const std::vector<std::string> names = UiMethodRegistry::Instance().Names();
    if (names.empty()) return "none are registered";
    std::string known = "known: ";
    for (size_t i = 0; i < names.size(); ++i) known += (i ? ", " : "") + names[i];
    return known;
}

bool ResolveTarget(void* field, GameObject* object, std::string& error) {
    auto& binding = *static_cast<UiMethodBinding*>(field);
    Component* component = binding.method->find(*object);
    if (!component) {
        const std::string& name = binding.method->name;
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
    out = {};
    if (!v.is_object()) {
        error = "expected {\"target\": \"<object path>\", \"method\": \"Type.Method\"}, got " + DescribeJson(v);
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        if (key != "target" && key != "method") {
            error = "unknown key '" + key + "' in a binding (keys: target, method)";
            return false;
        }
    }
    std::string method, target;
    if (!ReadString(v, "method", method, error) || !ReadString(v, "target", target, error)) return false;
    out.method = UiMethodRegistry::Instance().Find(method);
    if (!out.method) {
        error = "unknown UI method '" + method + "' (" + KnownMethods() + ")";
        return false;
    }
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
    std::vector<UiMethodBinding> bindings;
    FieldCodec<std::vector<UiMethodBinding>>::Copy(from.bindings(), bindings);
    to.SetBindings(std::move(bindings));
}

}  // namespace platform

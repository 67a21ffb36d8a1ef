/*
 * Implements scene-tree nodes: searches through the active tree, activation, component ownership
 * and parent changes. A change is stored on the object first and then reported to its scene; an
 * object outside any scene refreshes its active flags directly instead. A parent change comes in
 * two halves, WillChangeParent before the link moves and DidChangeParent after it, joined by
 * wasRootBeforeReparent_.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace platform {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first: their destructors may still look at the object.
    components_.clear();
}

GameObject* GameObject::Create(std::string name) { return Engine::Current().scene().CreateObject(std::move(name)); }

namespace {
// Depth-first with the parent tested before its children, so an object wins over its own
// descendants. An inactive or destroying object hides its whole subtree from the search.
template <class Match>
GameObject* FindActive(const GameObject* object, Match& match) {
    if (!object->activeInHierarchy() || object->isDestroying()) return nullptr;
    if (match(object)) return const_cast<GameObject*>(object);
    for (const Transform* child : object->transform()->children()) {
        if (GameObject* found = FindActive(child->gameObject(), match)) return found;
    }
    return nullptr;
}

template <class Match>
GameObject* FindInScene(Match match) {
    for (const GameObject* root : Engine::Current().scene().roots()) {
        if (GameObject* found = FindActive(root, match)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindInScene([tag](const GameObject* o) { return o->CompareTag(tag); });
}

GameObject* GameObject::Find(std::string_view name) {
    return FindInScene([name](const GameObject* o) { return o->name() == name; });
}

void GameObject::SetActive(bool active) {
    // Setting the current value again stops here, so the scene hears only of real changes.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (scene_) {
        scene_->OnActiveFlagsChanged(this);
    } else {
        Scene::RefreshActiveFlags(this);
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    assert(component && !component->gameObject_);
    // Taken before the move below, which leaves `component` null.
    Component* added = component.get();
    added->gameObject_ = this;
    components_.push_back(std::move(component));
    // Comes last so that the scene is told of a component that already has its object and its
    // place in the list.
    if (scene_) scene_->OnComponentAdded(added);
    return added;
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &transform_; t; t = t->parent()) chain.push_back(t->gameObject());
    std::string path;
    // The chain runs from the object up to the root, so it is read backwards: C under B under A is
    // stored as C, B, A and gives "A/B/C".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

int GameObject::RootIndex() const {
    if (!scene_) return 0;
    const auto& roots = scene_->roots();
    const auto it = std::find(roots.begin(), roots.end(), this);
    // An object that is not among the roots gets 0, the same as the first root, so 0 alone does
    // not prove that it is a root.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void GameObject::WillChangeParent(Transform* newParent) {
    // Moving objects between a scene and a template (or another scene) is not supported.
    assert(!newParent || newParent->gameObject()->scene_ == scene_);
    (void)newParent;
    // Must be read while the old parent is still linked; DidChangeParent can see only the new one.
    wasRootBeforeReparent_ = transform_.parent() == nullptr;
}

void GameObject::DidChangeParent() {
    const bool wasRoot = wasRootBeforeReparent_;
    const bool isRoot = transform_.parent() == nullptr;
    if (scene_) {
        scene_->OnReparented(this, wasRoot, isRoot);
    } else {
        Scene::RefreshActiveFlags(this);
    }
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag goes on the topmost ancestor, so passing a child marks its root.
    object->transform()->root()->gameObject()->persistent_ = true;
}

}  // namespace platform

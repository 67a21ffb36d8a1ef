#pragma once
// A named node of the scene: a transform, a tag, an active flag and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace platform {

class Component;
class Scene;

class GameObject final : public Object {
public:
    // Objects are made by a scene (GameObject::Create), by content loading or by
    // Instantiate; this constructor leaves the object outside any scene.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // A new, active, empty object at the root of the current scene.
    static GameObject* Create(std::string name = "GameObject");
    // The first active object in the loaded scene with this tag or name, or null.
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* Find(std::string_view name);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    // Activation: an object is active in the hierarchy when it and all its parents are.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // The scene the object lives in; null for templates and objects being loaded.
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return template_; }
    bool isDestroying() const { return destroying_; }

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Takes ownership; creation hooks run now if the object is active in a scene.
    Component* AddComponent(std::unique_ptr<Component> component);

    // "Path/To/Object" from the root, for messages.
    std::string Path() const;
    int RootIndex() const;

private:
    friend class Transform;
    friend class Scene;
    friend class CloneSession;
    friend class Templates;
    friend class ObjectSet;
    friend void DontDestroyOnLoad(GameObject* object);

    template <class T, class Visit>
    bool VisitTree(bool includeInactive, Visit& visit) const;
    void WillChangeParent(Transform* newParent);
    void DidChangeParent();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;

    Scene* scene_ = nullptr;
    bool template_ = false;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool persistent_ = false;
    bool wasRootBeforeReparent_ = false;
    size_t ownerSlot_ = 0;  // position in the owning set, for constant-time removal
};

// Marks a root object (and so its whole tree) to survive scene reloads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace platform

#include "platform/core/component.h"

namespace platform {

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components_) {
        if (auto* match = ComponentAs<T>(component.get())) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* match = ComponentAs<T>(component.get())) found.push_back(match);
    }
    return found;
}

template <class T, class Visit>
bool GameObject::VisitTree(bool includeInactive, Visit& visit) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    for (const auto& component : components_) {
        if (auto* match = ComponentAs<T>(component.get())) {
            if (!visit(match)) return false;
        }
    }
    for (Transform* child : transform_.children()) {
        if (!child->gameObject()->VisitTree<T>(includeInactive, visit)) return false;
    }
    return true;
}

// Depth-first from this object, in file order: the first match is the one nearest the top.
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto take = [&](T* match) {
        found = match;
        return false;
    };
    VisitTree<T>(includeInactive, take);
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    auto collect = [&](T* match) {
        found.push_back(match);
        return true;
    };
    VisitTree<T>(includeInactive, collect);
    return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* match = t->gameObject()->GetComponent<T>()) return match;
    }
    return nullptr;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace platform

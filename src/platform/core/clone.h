#pragma once
// Cloning object trees (Instantiate) and the template library.
#include <map>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace platform {

// Copies `original` and everything below it into `into`, outside any scene: every object,
// every component with its declared fields. References that point inside the original tree
// point at the copy's counterparts; references outside stay as they are. Returns the copy.
GameObject* CloneTree(const GameObject& original, ObjectSet& into);

// Clones into the current scene and runs the creation hooks of the clone's active objects.
// With a parent the clone keeps the original's local pose under it. Null, with an error
// naming the original, past the frame's budget of cloned objects (content_limits.h).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Clones the component's whole object and returns the clone's counterpart component.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr);

// Destroys at the end of the frame (see Scene::Destroy).
void Destroy(GameObject* object);
void Destroy(Component* component);

// The first component of type T on an active object of the loaded scene, in load order.
template <class T>
T* FindObjectOfType();
template <class T>
std::vector<T*> FindObjectsOfType();

// Object trees loaded from content that live outside the scene; Instantiate clones them.
class Templates {
public:
    Templates() = default;
    Templates(Templates&&) = default;
    Templates& operator=(Templates&&) = default;

    GameObject* Find(std::string_view name) const;
    // Takes ownership of a loaded tree under `name`, replacing any template of that name.
    void Add(std::string name, ObjectSet objects, GameObject* root);
    std::vector<std::string> Names() const;
    void Clear();

private:
    struct Entry {
        ObjectSet objects;
        GameObject* root = nullptr;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

namespace detail {
// Index path of a component inside its tree, to find its counterpart in a clone.
Component* CounterpartIn(const GameObject& originalRoot, const Component& original, GameObject& cloneRoot);
Scene& CurrentScene();
}  // namespace detail

template <class T>
T* Instantiate(const T* component, Transform* parent) {
    if (!component) return nullptr;
    const GameObject* original = component->gameObject();
    GameObject* clone = Instantiate(original, parent);
    return static_cast<T*>(detail::CounterpartIn(*original, *component, *clone));
}

template <class T>
T* FindObjectOfType() {
    for (Component* component : detail::CurrentScene().components()) {
        if (!component || !component->gameObject()->activeInHierarchy() || component->gameObject()->isDestroying()) {
            continue;
        }
        if (auto* match = ComponentAs<T>(component)) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> found;
    for (Component* component : detail::CurrentScene().components()) {
        if (!component || !component->gameObject()->activeInHierarchy() || component->gameObject()->isDestroying()) {
            continue;
        }
        if (auto* match = ComponentAs<T>(component)) found.push_back(match);
    }
    return found;
}

}  // namespace platform

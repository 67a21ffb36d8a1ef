#pragma once
// Base of the game's manager components: a static accessor, Ins(), that finds the one
// instance in the loaded scene or, when there is none, makes one that survives reloads.
#include <mutex>

#include "platform/core/clone.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

template <class T>
class Singleton : public platform::Component {
public:
    static T* Ins() {
        // Re-entrant like a monitor: a manager's Awake, run inside AddComponent below, may ask again.
        std::lock_guard<std::recursive_mutex> guard(lockObj);
        // A Ref reads empty once its object is destroyed (with an unloaded scene, say).
        if (!_Instance) {
            _Instance = platform::FindObjectOfType<T>();
            if (!_Instance) _Instance = Create();
        }
        return _Instance.get();
    }

private:
    static T* Create() {
        platform::GameObject* object = platform::GameObject::Create(platform::detail::ComponentTypeName(typeid(T)));
        T* made = object->AddComponent<T>();
        platform::DontDestroyOnLoad(object);
        return made;
    }

    static inline std::recursive_mutex lockObj;
    static inline platform::Ref<T> _Instance;
};

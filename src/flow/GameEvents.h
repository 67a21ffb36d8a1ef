#pragma once
// The game's one broadcast event: the player throws off every hanging enemy at once.
#include <vector>

#include "flow/Singleton.h"

// A multicast callback without arguments whose handlers are methods bound to components.
// Handlers of destroyed components are skipped and dropped, so a manager that outlives a
// scene reload never calls into an enemy of the old scene.
class EnemyExplosion {
public:
    template <class T, void (T::*Method)()>
    void Add(T* target) {
        handlers_.push_back({platform::Ref<platform::Component>(target), &Invoke<T, Method>});
    }
    // Removes the most recently added equal handler (same method, same object), if any.
    template <class T, void (T::*Method)()>
    void Remove(T* target) {
        RemoveHandler(target, &Invoke<T, Method>);
    }
    // Calls the handlers subscribed when the call begins, in the order they were added, each
    // once, even when they unsubscribe themselves while being called.
    void operator()();
    bool empty();
    size_t size();

private:
    using Invoker = void (*)(platform::Component*);
    struct Handler {
        platform::Ref<platform::Component> target;
        Invoker invoke;
    };
    template <class T, void (T::*Method)()>
    static void Invoke(platform::Component* target) {
        (static_cast<T*>(target)->*Method)();
    }
    void RemoveHandler(platform::Component* target, Invoker invoke);
    void DropDestroyed();

    std::vector<Handler> handlers_;
};

class GameEvents : public Singleton<GameEvents> {
public:
    EnemyExplosion OnEnemyExplosion;
};

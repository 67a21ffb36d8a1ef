#pragma once
// Base of every behaviour on a game object. The engine calls the hooks below in the order
// the frame loop documents (platform/core/engine.cpp).
#include <atomic>
#include <climits>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace platform {

class FieldVisitor;
class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in a loaded scene.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Runs the routine's first step now; later steps run as it asks (see routine.h). The
    // routine ends when this object is deactivated or destroyed. On an inactive object the
    // routine is not started and the handle is empty.
    RoutineHandle StartCoroutine(Routine routine);
    void StopAllCoroutines();

    // Declares the fields that content files set, clones copy and the debug dump shows.
    virtual void Fields(FieldVisitor&) {}
    // The registered type name, e.g. "GameController".
    std::string_view TypeName() const;
    // A small number per concrete class, the same for every component of that class.
    int ClassSlot() const { return classSlot_ >= 0 ? classSlot_ : FindClassSlot(); }

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the per-frame hooks note that the type has nothing to do there,
    // so the scene stops calling them on this component (see Scene::CallStarted).
    virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void Update() { idleHooks_ |= kIdleUpdate; }
    virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnBecameInvisible() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class CloneSession;
    friend class RoutineScheduler;

    void ForgetFinishedRoutines();
    int FindClassSlot() const;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    // Lifecycle bookkeeping, owned by the scene.
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable called and OnDisable not since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    size_t behaviourSlot_ = 0;  // position in the scene's component list
    // Per-frame hooks found not overridden, as the bits below.
    enum : unsigned char { kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4 };
    unsigned char idleHooks_ = 0;
    std::vector<RoutineHandle> routines_;
    // How to make another of this type, looked up once (clones of clones skip the lookup).
    mutable const ComponentRegistry::Entry* registryEntry_ = nullptr;
    mutable int classSlot_ = -1;  // see ClassSlot; found on first use, copied by clones
};

namespace detail {
// Numbers concrete component classes densely, in the order they are first asked about.
int ComponentClassSlot(const std::type_info& type);

// For one target type T: what a cast from Component to T does to the pointer, per concrete
// class. A class's answer never changes, so dynamic_cast's walk of the class hierarchy runs
// once per class instead of once per lookup (lookups by type are everywhere in a build).
template <class T>
class ComponentCastTable {
public:
    static constexpr int kClasses = 512;
    static constexpr std::int32_t kUnknown = INT32_MIN;
    static constexpr std::int32_t kNotA = INT32_MIN + 1;

    static std::atomic<std::int32_t>& Offset(int slot) {
        static Table table;
        return table.offsets[slot];
    }

private:
    struct Table {
        Table() {
            for (auto& offset : offsets) offset.store(kUnknown, std::memory_order_relaxed);
        }
        std::atomic<std::int32_t> offsets[kClasses];
    };
};
}  // namespace detail

// dynamic_cast<T*>(component), answered from the per-class table once the class has been seen.
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return component;
    } else {
        if (!component) return nullptr;
        const int slot = component->ClassSlot();
        using Table = detail::ComponentCastTable<T>;
        if (slot >= Table::kClasses) return dynamic_cast<T*>(component);
        std::atomic<std::int32_t>& known = Table::Offset(slot);
        char* const base = reinterpret_cast<char*>(component);
        const std::int32_t offset = known.load(std::memory_order_relaxed);
        if (offset == Table::kNotA) return nullptr;
        if (offset != Table::kUnknown) return reinterpret_cast<T*>(base + offset);
        T* const match = dynamic_cast<T*>(component);
        known.store(match ? static_cast<std::int32_t>(reinterpret_cast<char*>(match) - base) : Table::kNotA,
                    std::memory_order_relaxed);
        return match;
    }
}

}  // namespace platform

#include "platform/core/game_object.h"

namespace platform {

// Inline: the animation and navigation systems ask it of every animator and agent each frame.
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->scene() && gameObject_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace platform

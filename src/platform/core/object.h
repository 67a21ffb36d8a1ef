#pragma once
// Identity of everything a reference can point at (game objects and components), and the
// references that know when their target has been destroyed.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class Object;
class GameObject;
class Transform;
class Component;

// Index into the object table plus the generation of the slot, so that a reference to a
// destroyed object never sees the object that later reuses its slot.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
    bool null() const { return index == 0; }
};

namespace detail {
// One slot of the object table; a slot's generation grows each time its object goes.
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Where the table's slots stand now. Every reference asks whether its target still lives, many
// times a frame, so the answer is read here inline rather than through a call. Constant
// initialised (empty), so it is valid before any object is made.
struct ObjectSlotView {
    const ObjectSlot* slots = nullptr;
    uint32_t count = 0;
};
inline ObjectSlotView objectSlots;
// How many objects have gone so far. While it stays the same, every reference that was alive
// still is: a holder of many references checks them once, not at every use.
inline uint64_t releasedObjects = 0;
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    static bool IsAlive(ObjectId id) {
        const detail::ObjectSlotView view = detail::objectSlots;
        return id.index != 0 && id.index < view.count && view.slots[id.index].generation == id.generation &&
               view.slots[id.index].object != nullptr;
    }
    // The live object with this id, or null.
    static Object* Lookup(ObjectId id);

private:
    friend class CloneSession;
    ObjectId id_;
    // Set only while a clone of the tree holding this object is being made: the counterpart
    // in the clone, so references into the tree can be remapped without a lookup table.
    Object* cloneCounterpart_ = nullptr;
};

namespace detail {
ObjectId IdOf(const Object* object);
ObjectId IdOf(const Transform* transform);
}  // namespace detail

// A reference that reads as empty once its target is destroyed. T is GameObject, Transform
// or a component type.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), id_(target ? detail::IdOf(target) : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return target_ && Object::IsAlive(id_) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* target_ = nullptr;
    ObjectId id_;
};

}  // namespace platform

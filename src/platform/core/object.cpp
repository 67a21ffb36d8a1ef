/*
 * Gives each Object a table slot on construction and takes it back on destruction. Ids pair the
 * slot's index with its generation, and liveness checks read the table through the shared
 * detail::objectSlots view, which must follow the vector whenever it grows.
 */
#include "platform/core/object.h"

#include <cassert>

#include "platform/core/game_object.h"

namespace platform {
namespace {

using Slot = detail::ObjectSlot;

// Slot 0 is never handed out, so a zero index reads as "no object".
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;

    // Gone at exit: from then on nothing reads as alive.
    ~ObjectTable() { detail::objectSlots = {}; }

    ObjectId Acquire(Object* object) {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back({});
            // push_back may have moved the storage, so the view is republished; otherwise IsAlive
            // would read freed memory.
            detail::objectSlots = {slots.data(), static_cast<uint32_t>(slots.size())};
        }
        slots[index].object = object;
        return {index, slots[index].generation};
    }

    void Release(ObjectId id) {
        Slot& slot = slots[id.index];
        assert(slot.generation == id.generation);
        slot.object = nullptr;
        // Outdates ids already given out: after {3, 1} is released, slot 3 is reused as {3, 2}.
        ++slot.generation;
        ++detail::releasedObjects;
        freeSlots.push_back(id.index);
    }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() : id_(Table().Acquire(this)) {}
// Runs after derived destructors, so the id still reads as alive inside them.
Object::~Object() { Table().Release(id_); }

Object* Object::Lookup(ObjectId id) { return IsAlive(id) ? detail::objectSlots.slots[id.index].object : nullptr; }

namespace detail {
ObjectId IdOf(const Object* object) { return object->id(); }
ObjectId IdOf(const Transform* transform) { return transform->gameObject()->id(); }
}  // namespace detail

}  // namespace platform

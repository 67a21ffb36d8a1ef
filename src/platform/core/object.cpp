#include "platform/core/object.h"

#include <cassert>

#include "platform/core/game_object.h"

namespace platform {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 is never handed out, so a zero index reads as "no object".
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;

    ObjectId Acquire(Object* object) {
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back({});
        }
        slots[index].object = object;
        return {index, slots[index].generation};
    }

    void Release(ObjectId id) {
        Slot& slot = slots[id.index];
        assert(slot.generation == id.generation);
        slot.object = nullptr;
        ++slot.generation;
        freeSlots.push_back(id.index);
    }

    bool IsAlive(ObjectId id) const {
        return id.index != 0 && id.index < slots.size() && slots[id.index].generation == id.generation &&
               slots[id.index].object != nullptr;
    }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() : id_(Table().Acquire(this)) {}
Object::~Object() { Table().Release(id_); }

bool Object::IsAlive(ObjectId id) { return Table().IsAlive(id); }

Object* Object::Lookup(ObjectId id) { return Table().IsAlive(id) ? Table().slots[id.index].object : nullptr; }

namespace detail {
ObjectId IdOf(const Object* object) { return object->id(); }
ObjectId IdOf(const Transform* transform) { return transform->gameObject()->id(); }
}  // namespace detail

}  // namespace platform

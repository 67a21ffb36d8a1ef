#pragma once
// A pool of clones of one template: parked clones are inactive, handed-out ones active.
// A pool is made for one component type; give it a name of its own to use it in content:
//
//     class BulletPool : public PoolManager<Bullet> {};
//     REGISTER_COMPONENT(BulletPool);
#include <queue>
#include <type_traits>

#include "platform/core/clone.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"

template <class T>
class PoolManager : public platform::Component {
    static_assert(std::is_base_of_v<platform::Component, T>, "a pool holds components");

public:
    // Parks poolSize fresh clones; nothing for poolSize <= 0.
    void StartPool(int poolSize);
    // The oldest parked clone, activated and placed at pos; a fresh clone when none is parked.
    // Null only when the pool has no template.
    T* Get(const platform::Vector3& pos);
    // Parks o again. Return each handed-out object once: one returned twice is handed out twice.
    void ReturnPool(T* o);

    void Fields(platform::FieldVisitor& f) override { f("objectTemplate", objectTemplate); }

    platform::Ref<T> objectTemplate;

private:
    // Not parked: its active state is the template's until it is returned.
    T* CreateNewObject(const platform::Vector3& pos);
    bool HasTemplate() const;

    // Parked clones, oldest first. A clone destroyed while parked reads as empty and is skipped.
    std::queue<platform::Ref<T>> objects;
};

template <class T>
void PoolManager<T>::StartPool(int poolSize) {
    if (poolSize <= 0 || !HasTemplate()) return;
    for (int i = 0; i < poolSize; ++i) {
        T* clone = platform::Instantiate(objectTemplate.get());
        objects.push(clone);
        clone->gameObject()->SetActive(false);
    }
}

template <class T>
T* PoolManager<T>::Get(const platform::Vector3& pos) {
    while (!objects.empty()) {
        T* parked = objects.front().get();
        objects.pop();
        if (!parked) continue;
        parked->gameObject()->SetActive(true);
        parked->transform()->SetPosition(pos);
        return parked;
    }
    return CreateNewObject(pos);
}

template <class T>
T* PoolManager<T>::CreateNewObject(const platform::Vector3& pos) {
    if (!HasTemplate()) return nullptr;
    T* clone = platform::Instantiate(objectTemplate.get());
    clone->transform()->SetPosition(pos);
    return clone;
}

template <class T>
void PoolManager<T>::ReturnPool(T* o) {
    if (!o) {
        platform::Log::Warning(platform::Concat("PoolManager on ", gameObject()->Path(),
                                                ": ReturnPool was given no object; nothing parked"));
        return;
    }
    objects.push(o);
    o->gameObject()->SetActive(false);
}

template <class T>
bool PoolManager<T>::HasTemplate() const {
    if (objectTemplate) return true;
    platform::Log::Warning(
        platform::Concat("PoolManager on ", gameObject()->Path(), ": objectTemplate is not set; nothing to clone"));
    return false;
}

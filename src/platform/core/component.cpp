/*
 * Connects a component to its scene, its class number and its coroutines. StartCoroutine hands the
 * routine to the engine's scheduler, while the handles kept in routines_ are what
 * StopAllCoroutines and the destructor stop. The class number is cached in the component, so the
 * locked table is consulted only when that cache is still negative.
 */
#include "platform/core/component.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

Component::~Component() {
    for (const RoutineHandle& handle : routines_) handle.Stop();
}

Transform* Component::transform() const { return gameObject_->transform(); }

int Component::FindClassSlot() const {
    classSlot_ = detail::ComponentClassSlot(typeid(*this));
    return classSlot_;
}

namespace detail {
int ComponentClassSlot(const std::type_info& type) {
    // Content is read on a worker thread while the game starts, so numbering is guarded.
    static std::mutex guard;
    static std::unordered_map<std::type_index, int> slots;
    const std::lock_guard<std::mutex> lock(guard);
    // size() is read before the insertion, so the first class gets 0 and the next gets 1. A class
    // already present keeps its number, because emplace then inserts nothing.
    return slots.emplace(std::type_index(type), static_cast<int>(slots.size())).first->second;
}
}  // namespace detail

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an object or a scene, only the flag changes.
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->OnEnabledChanged(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->scene() || !gameObject_->activeInHierarchy()) {
        Log::Warning(Concat("routine not started: '", gameObject_ ? gameObject_->Path() : std::string("?"),
                            "' is not active in the scene"));
        return {};
    }
    ForgetFinishedRoutines();
    return Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopAllCoroutines() {
    // Stopping may run destructors of routine frames; work on a copy.
    const std::vector<RoutineHandle> running = std::move(routines_);
    routines_.clear();
    for (const RoutineHandle& handle : running) handle.Stop();
}

// A list of 8 with capacity 8 is pruned; one of 5 with capacity 8 returns at once, as does any
// list shorter than 4.
void Component::ForgetFinishedRoutines() {
    // Amortised: prune only when the list would grow.
    if (routines_.size() < routines_.capacity() || routines_.size() < 4) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineHandle& h) { return !h.running(); }),
                    routines_.end());
}

}  // namespace platform

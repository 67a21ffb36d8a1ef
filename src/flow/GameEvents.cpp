/*
 * Keeps bound handlers in order and prunes dead ones around calls and counts.
 */
#include "flow/GameEvents.h"

#include <algorithm>

#include "platform/core/registry.h"

REGISTER_COMPONENT(GameEvents);

void EnemyExplosion::operator()() {
    // A handler may add or remove handlers, which would invalidate a loop over `handlers_` itself.
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& handler : snapshot) {
        if (platform::Component* target = handler.target.get()) handler.invoke(target);
    }
    DropDestroyed();
}

bool EnemyExplosion::empty() { return size() == 0; }

size_t EnemyExplosion::size() {
    DropDestroyed();
    return handlers_.size();
}

void EnemyExplosion::RemoveHandler(platform::Component* target, Invoker invoke) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (it->target.get() == target && it->invoke == invoke) {
            // Turns the reverse iterator into a forward one on the same element, as erase needs.
            handlers_.erase(std::next(it).base());
            return;
        }
    }
}

void EnemyExplosion::DropDestroyed() {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return !h.target; }),
                    handlers_.end());
}

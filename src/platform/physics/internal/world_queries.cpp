// Questions asked of the world between steps: its colliders and the rays through them.
#include "platform/physics/internal/world_state.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/internal/body_access.h"
#include "platform/physics/internal/bullet_math.h"
#include "platform/physics/internal/world_helpers.h"
#include "platform/physics/rigidbody.h"

namespace platform::physics_internal {

// ---- queries ----

std::vector<Collider*> WorldState::colliders() const {
    std::vector<const ColliderSlot*> live;
    for (const auto& slot : colliders_) {
        // A slot marked by Remove stays in the list until the next step drops it, so it has to be
        // passed over here.
        if (!slot->removed) live.push_back(slot.get());
    }
    // The list is in order of registration; sorting by sequence makes the result independent of
    // that.
    std::sort(live.begin(), live.end(), [](const auto* x, const auto* y) { return x->sequence < y->sequence; });
    std::vector<Collider*> out;
    out.reserve(live.size());
    for (const ColliderSlot* slot : live) out.push_back(slot->collider);
    return out;
}

namespace {
// Clips the stretch from 0 to maxDistance against the box one axis at a time; the ray misses once
// nothing is left. Along x from 0 with direction 1, a box from 2 to 4 leaves 2 to 4 when
// maxDistance is 10, but with maxDistance 1 enter is 2 and exit 1, a miss.
bool RayMeetsBounds(const Ray& ray, const Bounds& bounds, float maxDistance) {
    const Vector3 low = bounds.min(), high = bounds.max();
    float enter = 0, exit = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        // Dividing by a direction near zero would give infinities or NaN, so a ray parallel to
        // these faces only has to start between them.
        if (std::abs(ray.direction[axis]) < 1e-12f) {
            if (ray.origin[axis] < low[axis] || ray.origin[axis] > high[axis]) return false;
            continue;
        }
        float t0 = (low[axis] - ray.origin[axis]) / ray.direction[axis];
        float t1 = (high[axis] - ray.origin[axis]) / ray.direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    return true;
}
}  // namespace

// Walks the slots instead of asking Bullet, so a collider added since the last step, which has no
// proxy yet, is tested too.
std::vector<RaycastHit> WorldState::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                               QueryTriggerInteraction triggers) const {
    std::vector<std::pair<uint64_t, RaycastHit>> found;
    for (const auto& slot : colliders_) {
        if (slot->removed) continue;
        const Collider& collider = *slot->collider;
        if (!collider.participates()) continue;
        // The mask keeps the shift below 32, as a larger one is undefined for this type.
        if (!((layerMask >> (collider.gameObject()->layer() & 31)) & 1u)) continue;
        if (triggers == QueryTriggerInteraction::Ignore && collider.isTrigger()) continue;
        if (!RayMeetsBounds(ray, collider.bounds(), maxDistance)) continue;
        RaycastHit hit;
        if (collider.Raycast(ray, hit, maxDistance)) found.emplace_back(slot->sequence, hit);
    }
    // Nearest first; equal distances fall back to the sequence so that the order is repeatable.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
    });
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    for (auto& entry : found) hits.push_back(entry.second);
    return hits;
}

}  // namespace platform::physics_internal

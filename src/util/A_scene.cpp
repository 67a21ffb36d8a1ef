// Scene objects in the utility class: explosions, the nearest of a list, hit directions.
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "util/A.h"

namespace {

// No search reaches further than this: beyond it the first entry stands.
constexpr float kNearestReach = 1000;

platform::Vector3 DirectionOrZero(const platform::Vector3& offset) {
    const float length = glm::length(offset);
    return length > 1e-5f ? offset / length : platform::Vector3(0);
}

}  // namespace

void A::ApplyExplosion(const std::vector<platform::Rigidbody*>& rbs, const platform::Vector3& center, float force) {
    for (platform::Rigidbody* body : rbs) {
        if (!body) continue;
        // A body sitting at the centre has no direction to be thrown in: it gets no push
        // rather than a push of NaN.
        const platform::Vector3 dir = DirectionOrZero(body->transform()->position() - center);
        const float strength = platform::Random::Range(force - force * 0.25f, force * 0.25f + force);
        body->AddForce(dir * strength, platform::ForceMode::Impulse);
    }
}

platform::Transform* A::Nearest(const platform::Vector3& from,
                                const std::vector<platform::Ref<platform::Transform>>& ts) {
    if (ts.empty()) return nullptr;
    platform::Transform* best = ts.front().get();
    float bestDistance = kNearestReach;
    for (const platform::Ref<platform::Transform>& entry : ts) {
        platform::Transform* candidate = entry.get();
        if (!candidate) continue;
        const float d = glm::distance(from, candidate->position());
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

void A::HitDir(const platform::Transform* t, const platform::Transform* other) {
    if (!t || !other) return;
    const platform::Vector3 d = other->position() - t->position();
    platform::Log::Debug(glm::dot(d, t->right()) < 0 ? "Is moving right" : "Is moving left");
    platform::Log::Debug(glm::dot(d, t->forward()) > 0 ? "Is moving forward" : "Is moving back");
}

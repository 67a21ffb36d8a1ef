// The touching pairs after a step and their trigger and collision events, derived by
// comparing with the pairs of the step before and delivered in a stable order.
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
namespace {

// Shapes closer than this count as touching, so a body resting on the ground does not
// flicker between touching and not from one step to the next.
constexpr float kTouchDistance = 0.01f;  // [Units: world units]

}  // namespace

namespace {

ColliderSlot* ChildAt(const Proxy& proxy, int index) {
    if (proxy.colliders.empty()) return nullptr;
    if (proxy.kind == ProxyKind::Static || proxy.colliders.size() == 1) return proxy.colliders.front();
    if (index < 0 || index >= static_cast<int>(proxy.colliders.size())) return nullptr;
    return proxy.colliders[static_cast<size_t>(index)];
}

// One contact point of a touching pair, before the pairs are put in order.
struct TouchPoint {
    Touch::Key key;
    ColliderSlot* a = nullptr;  // the lower sequence
    ColliderSlot* b = nullptr;
    const btManifoldPoint* point = nullptr;
    bool swap = false;  // b is Bullet's first object
};

// The touching points of the manifolds, each pair's lower sequence first, in Bullet's order.
template <class Take>
void ForEachTouchPoint(btDispatcher& dispatcher, const CollisionLayers& layers, Take take) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const Proxy& first = *ProxyOf(manifold->getBody0());
        const Proxy& second = *ProxyOf(manifold->getBody1());
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() > kTouchDistance) continue;
            ColliderSlot* a = ChildAt(first, point.m_index0);
            ColliderSlot* b = ChildAt(second, point.m_index1);
            if (!a || !b || a == b || a->removed || b->removed) continue;
            if (!layers.Collides(a->layer, b->layer)) continue;
            const bool swap = b->sequence < a->sequence;
            TouchPoint touch;
            touch.a = swap ? b : a;
            touch.b = swap ? a : b;
            touch.key = {touch.a->sequence, touch.b->sequence, a->trigger || b->trigger};
            touch.point = &point;
            touch.swap = swap;
            take(touch);
        }
    }
}

ContactPoint ContactOf(const TouchPoint& touch) {
    const btManifoldPoint& point = *touch.point;
    ContactPoint contact;
    contact.point = FromBt(touch.swap ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
    contact.normal = FromBt(touch.swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
    contact.separation = point.getDistance();
    contact.thisCollider = touch.a->collider;
    contact.otherCollider = touch.b->collider;
    return contact;
}

// The plain way: a touch per point, sorted, then merged.
std::vector<Touch> GatherTouchesPlain(btDispatcher& dispatcher, const CollisionLayers& layers) {
    std::vector<Touch> touches;
    ForEachTouchPoint(dispatcher, layers, [&](const TouchPoint& point) {
        Touch touch;
        touch.a = point.a;
        touch.b = point.b;
        touch.trigger = point.key.trigger;
        if (!touch.trigger) touch.contacts.push_back(ContactOf(point));
        touches.push_back(std::move(touch));
    });
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key() < y.key(); });
    // One entry per pair, with all its contact points.
    std::vector<Touch> merged;
    for (Touch& touch : touches) {
        if (!merged.empty() && merged.back().key() == touch.key()) {
            auto& contacts = merged.back().contacts;
            contacts.insert(contacts.end(), touch.contacts.begin(), touch.contacts.end());
        } else {
            merged.push_back(std::move(touch));
        }
    }
    return merged;
}

}  // namespace

std::vector<Touch> WorldState::GatherTouches() const {
    if (plain_) return GatherTouchesPlain(*dispatcher_, layers_);
    // As the plain way, sorting the points rather than touches with a contact each: std::sort
    // moves elements by the outcomes of its comparisons alone, so the same keys in the same
    // order come out in the same order, equal keys included, and each pair's contacts with them.
    std::vector<TouchPoint> points;
    ForEachTouchPoint(*dispatcher_, layers_, [&](const TouchPoint& point) { points.push_back(point); });
    std::sort(points.begin(), points.end(), [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });
    std::vector<Touch> merged;
    for (const TouchPoint& point : points) {
        if (merged.empty() || !(merged.back().key() == point.key)) {
            Touch touch;
            touch.a = point.a;
            touch.b = point.b;
            touch.trigger = point.key.trigger;
            merged.push_back(std::move(touch));
        }
        if (!point.key.trigger) merged.back().contacts.push_back(ContactOf(point));
    }
    return merged;
}

namespace {

bool Live(const ColliderSlot& slot) {
    return !slot.removed && !slot.collider->gameObject()->isDestroying() && slot.collider->participates();
}

enum class Event { TriggerEnter, TriggerStay, CollisionEnter };

Collision CollisionFor(const Touch& touch, bool fromB) {
    const ColliderSlot& self = fromB ? *touch.b : *touch.a;
    const ColliderSlot& other = fromB ? *touch.a : *touch.b;
    Collision collision;
    collision.collider = other.collider;
    collision.rigidbody = other.body ? other.body->body : nullptr;
    collision.gameObject = other.collider->gameObject();
    collision.transform = collision.rigidbody ? collision.rigidbody->transform() : other.collider->transform();
    const Vector3 selfVelocity = self.body ? self.body->velocityBeforeStep : Vector3(0);
    const Vector3 otherVelocity = other.body ? other.body->velocityBeforeStep : Vector3(0);
    collision.relativeVelocity = otherVelocity - selfVelocity;
    collision.contacts = touch.contacts;
    if (fromB) {
        for (ContactPoint& contact : collision.contacts) {
            contact.normal = -contact.normal;
            std::swap(contact.thisCollider, contact.otherCollider);
        }
    }
    return collision;
}

// Calls the hook on every component of `receiver`, as long as both colliders still take part.
void DeliverTo(GameObject* receiver, Event event, const ColliderSlot& self, const ColliderSlot& other,
               const Collision* collision, std::vector<std::pair<Component*, ObjectId>>& scratch) {
    scratch.clear();
    for (const auto& component : receiver->components()) scratch.emplace_back(component.get(), component->id());
    for (const auto& [component, id] : scratch) {
        if (!Live(self) || !Live(other)) return;
        if (!receiver->activeInHierarchy() || receiver->isDestroying()) return;
        if (!Object::IsAlive(id)) continue;
        switch (event) {
            case Event::TriggerEnter: component->OnTriggerEnter(*other.collider); break;
            case Event::TriggerStay: component->OnTriggerStay(*other.collider); break;
            case Event::CollisionEnter: component->OnCollisionEnter(*collision); break;
        }
    }
}

void DeliverPair(const Touch& touch, Event event, std::vector<std::pair<Component*, ObjectId>>& scratch) {
    for (const bool fromB : {false, true}) {
        const ColliderSlot& self = fromB ? *touch.b : *touch.a;
        const ColliderSlot& other = fromB ? *touch.a : *touch.b;
        if (!Live(self) || !Live(other)) return;
        Collision collision;
        if (event == Event::CollisionEnter) collision = CollisionFor(touch, fromB);
        GameObject* own = self.collider->gameObject();
        DeliverTo(own, event, self, other, &collision, scratch);
        // The body's object hears about its child colliders too.
        const BodySlot* body = self.body;
        if (body && !body->removed && Object::IsAlive(body->id)) {
            GameObject* bodyObject = body->body->gameObject();
            if (bodyObject != own) DeliverTo(bodyObject, event, self, other, &collision, scratch);
        }
    }
}

}  // namespace

void WorldState::Deliver(std::vector<Touch>& touches) {
    std::vector<Touch::Key> current;
    current.reserve(touches.size());
    for (const Touch& touch : touches) current.push_back(touch.key());
    const auto isNew = [&](const Touch& touch) {
        return !std::binary_search(previous_.begin(), previous_.end(), touch.key());
    };
    std::vector<std::pair<Component*, ObjectId>> scratch;
    for (const Touch& touch : touches) {
        if (touch.trigger && isNew(touch)) DeliverPair(touch, Event::TriggerEnter, scratch);
    }
    for (const Touch& touch : touches) {
        if (touch.trigger) DeliverPair(touch, Event::TriggerStay, scratch);
    }
    for (const Touch& touch : touches) {
        if (!touch.trigger && isNew(touch)) DeliverPair(touch, Event::CollisionEnter, scratch);
    }
    previous_ = std::move(current);
}

}  // namespace platform::physics_internal

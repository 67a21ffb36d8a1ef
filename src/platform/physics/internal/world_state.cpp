// The world's bookkeeping: slots recorded as components come and go, dropped and
// re-attached at the start of a step, and the step itself in its order.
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

// Ragdoll chains stay on their sockets through a landing with this many; Bullet's default is 10.
constexpr int kSolverIterations = 20;

// Bullet's pair cache asks this before it takes up a pair whose bounds overlap; a pair refused
// here gets no contacts.
class PairFilter final : public btOverlapFilterCallback {
public:
    // Keeps a reference, not a copy: ResolveJoints refills the same vector and the filter sees the
    // new pairs without being told.
    explicit PairFilter(const std::vector<std::pair<uint64_t, uint64_t>>& linked) : linked_(linked) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Proxy& a = *ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Proxy& b = *ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a.owner && !b.owner) return false;  // static against static: nothing to report or solve
        if (a.owner == b.owner) return false;    // colliders of one body never meet each other
        // Both sides must agree. For a compound the bits cover all its colliders together, so a
        // pair that passes may still hold single colliders whose layers do not collide.
        if (!(a.layerBits & b.collidesWith) || !(b.layerBits & a.collidesWith)) return false;
        if (a.owner && b.owner) {
            // The list stores the lower sequence first, so bodies 7 and 3 are looked up as (3, 7).
            // The search relies on the list being sorted.
            const auto key = std::minmax(a.owner->sequence, b.owner->sequence);
            if (std::binary_search(linked_.begin(), linked_.end(), std::make_pair(key.first, key.second))) return false;
        }
        return true;
    }

private:
    const std::vector<std::pair<uint64_t, uint64_t>>& linked_;
};

}  // namespace

// ---- set-up ----

WorldState::WorldState(const CollisionLayers& layers) : layers_(layers) {
    // The dispatcher and the world keep plain pointers to what they are given here. The members
    // are declared so that the world is destroyed before the parts it uses.
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = std::make_unique<PairFilter>(linked_);
    // Set before any object is inserted, since Bullet consults the filter when a pair is formed.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Objects that did not move keep their bounds; the sync wakes the ones that did.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->getSolverInfo().m_numIterations = kSolverIterations;
    layersRevision_ = layers_.revision();
}

WorldState::~WorldState() {
    // The slots are declared after the world and so are destroyed before it. Their constraints and
    // objects are taken out first, or the world would be left with pointers to freed ones.
    for (auto& joint : joints_) {
        if (joint->inWorld) world_->removeConstraint(joint->constraint.get());
    }
    for (auto& slot : colliders_) {
        if (slot->own) RemoveProxy(*slot->own);
    }
    for (auto& body : bodies_) {
        RemoveProxy(body->proxy);
        if (body->sensors) RemoveProxy(*body->sensors);
    }
}

void WorldState::SetGravity(const Vector3& gravity) {
    // Bullet passes the new value on only to bodies that are awake, so the loop below gives it to
    // sleeping ones too. A slot starts with dynamic false and no Bullet object, so a body not
    // built yet is passed over.
    world_->setGravity(ToBt(gravity));
    for (auto& body : bodies_) {
        if (body->dynamic && body->body && !body->removed && body->body->useGravity()) {
            body->proxy.object->setGravity(ToBt(gravity));
        }
    }
}

Vector3 WorldState::gravity() const { return FromBt(world_->getGravity()); }

// ---- registration: recorded now, built at the next step ----

void WorldState::Add(Collider* collider) {
    // Adding the same collider twice leaves the first slot as it is.
    if (colliderSlots_.count(collider)) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = collider;
    slot->transform = collider->transform();
    slot->id = collider->id();
    slot->sequence = collider->sequence();
    slot->revision = collider->revision();
    slot->layer = collider->gameObject()->layer();
    // The map can hold a plain pointer because the slot lives on the heap and does not move when
    // the vector grows.
    colliderSlots_[collider] = slot.get();
    colliders_.push_back(std::move(slot));
}

void WorldState::Remove(Collider* collider) {
    const auto it = colliderSlots_.find(collider);
    if (it == colliderSlots_.end()) return;
    // The slot is only marked, and its Bullet objects stay until the next step. The map entry goes
    // at once, so the same collider can be added again before then and gets a fresh slot.
    it->second->removed = true;
    colliderSlots_.erase(it);
    collidersRemoved_ = true;
}

void WorldState::Add(Rigidbody* body) {
    if (bodySlots_.count(body)) return;
    auto slot = std::make_unique<BodySlot>();
    slot->body = body;
    slot->transform = body->transform();
    slot->id = body->id();
    slot->sequence = body->sequence();
    slot->revision = body->revision();
    slot->proxy.kind = ProxyKind::Body;
    slot->proxy.owner = slot.get();
    bodySlots_[body] = slot.get();
    bodies_.push_back(std::move(slot));
    // The new body may be nearer to some colliders than the one they are attached to, so the flag
    // makes all of them look again.
    bodiesChanged_ = true;
}

void WorldState::Remove(Rigidbody* body) {
    const auto it = bodySlots_.find(body);
    if (it == bodySlots_.end()) return;
    it->second->removed = true;
    bodySlots_.erase(it);
    bodiesChanged_ = true;
}

void WorldState::Add(CharacterJoint* joint) {
    if (jointSlots_.count(joint)) return;
    auto slot = std::make_unique<JointSlot>();
    slot->joint = joint;
    slot->id = joint->id();
    slot->sequence = joint->sequence();
    jointSlots_[joint] = slot.get();
    joints_.push_back(std::move(slot));
    jointsChanged_ = true;
}

void WorldState::Remove(CharacterJoint* joint) {
    const auto it = jointSlots_.find(joint);
    if (it == jointSlots_.end()) return;
    it->second->removed = true;
    jointSlots_.erase(it);
    jointsChanged_ = true;
}

// ---- the step ----

void WorldState::Step(float step) {
    // Kept for PlaceBody, which divides a kinematic body's displacement by it to get a velocity.
    step_ = step;
    DropRemoved();
    // The resolving calls mark what is out of date and the building calls after them act on those
    // marks, so they must stay in this order.
    ResolveAttachments();
    ResolveJoints();
    RebuildBodies();
    BuildOwnProxies();
    SyncJoints();
    SyncPoses();
    // Has to follow SyncPoses, which sets velocityBeforeStep to zero for every body; the value
    // recorded here for dynamic bodies would otherwise be lost.
    ApplyBodyCommands(step);
    // With 0 as the limit on substeps, Bullet advances once by exactly this time instead of saving
    // it up for fixed steps.
    world_->stepSimulation(step, 0);
    WriteBack();
    std::vector<Touch> touches = GatherTouches();
    Deliver(touches);
}

// Of the three flags only collidersRemoved_ is cleared on the way. The other two stay set because
// ResolveAttachments and ResolveJoints still need them.
void WorldState::DropRemoved() {
    // Joints first: their constraints hold on to the bodies.
    if (jointsChanged_) DropRemovedJoints();
    if (collidersRemoved_) DropRemovedColliders();
    if (bodiesChanged_) DropRemovedBodies();
}

void WorldState::DropRemovedJoints() {
    for (auto& joint : joints_) {
        if (!joint->removed) continue;
        if (joint->inWorld) world_->removeConstraint(joint->constraint.get());
        for (BodySlot* body : {joint->a, joint->b}) {
            if (body) {
                // Joints count towards keeping a body in the world, so losing one may change how
                // the body has to be built.
                --body->joints;
                body->dirty = true;
            }
        }
    }
    joints_.erase(std::remove_if(joints_.begin(), joints_.end(), [](const auto& j) { return j->removed; }),
                  joints_.end());
}

void WorldState::DropRemovedColliders() {
    for (auto& slot : colliders_) {
        if (!slot->removed) continue;
        if (slot->body) {
            // The body's list holds plain pointers, so the slot must leave it before it is erased
            // below. The body's compound still refers to the slot too, which is why the body is
            // marked for rebuilding.
            auto& list = slot->body->colliders;
            list.erase(std::remove(list.begin(), list.end(), slot.get()), list.end());
            slot->body->dirty = true;
        }
        if (slot->own) RemoveProxy(*slot->own);
    }
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [](const auto& s) { return s->removed; }),
                     colliders_.end());
    collidersRemoved_ = false;
}

void WorldState::DropRemovedBodies() {
    for (auto& body : bodies_) {
        if (!body->removed) continue;
        RemoveConstraintsOf(*body);
        for (auto& joint : joints_) {
            if (joint->a != body.get() && joint->b != body.get()) continue;
            // A constraint refers to its Bullet bodies directly and must not outlive the one about
            // to be destroyed. The joint's slot stays, and the other body's joint count with it,
            // as that end is still attached.
            joint->constraint.reset();
            joint->inWorld = false;
            if (joint->a == body.get()) joint->a = nullptr;
            if (joint->b == body.get()) joint->b = nullptr;
            // With the pointer already null, ResolveJoints may find nothing different about this
            // joint; the flag still makes it refill the list of linked pairs.
            jointsChanged_ = true;
        }
        // Its colliders look for a body again (one further up, or none).
        for (ColliderSlot* slot : body->colliders) {
            // Resolve compares against this pointer and edits the list behind it, so it must not
            // be left pointing to a destroyed body.
            slot->body = nullptr;
            slot->proxy = nullptr;
            slot->resolved = false;
        }
        RemoveProxy(body->proxy);
        if (body->sensors) RemoveProxy(*body->sensors);
    }
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->removed; }),
                  bodies_.end());
}

// Compares the recorded path with the present parents. For a chain of hand, arm and body it checks
// hand to arm and arm to body; what happens above the body does not matter.
bool WorldState::ChainIntact(const ColliderSlot& slot) const {
    const auto& chain = slot.chain;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->parent() != chain[i + 1]) return false;
    }
    // A static collider depends on every ancestor up to the root: one could gain a body.
    return slot.body || chain.empty() || chain.back()->parent() == nullptr;
}

// Climbs from the collider's object and stops at the first ancestor with a body slot, so the
// nearest body wins. The path is recorded on the way for ChainIntact.
void WorldState::Resolve(ColliderSlot& slot) {
    BodySlot* found = nullptr;
    slot.chain.clear();
    for (const Transform* t = slot.collider->transform(); t; t = t->parent()) {
        slot.chain.push_back(t);
        if (BodySlot* body = Lookup(bodySlots_, t->gameObject()->GetComponent<Rigidbody>())) {
            found = body;
            break;
        }
    }
    slot.resolved = true;
    // Nothing to do if the body is the same, or if there is still none and the static proxy
    // exists. A new static collider has neither and must go on, to be marked for building.
    if (found == slot.body && (found || slot.own)) return;
    if (slot.body) {
        auto& list = slot.body->colliders;
        list.erase(std::remove(list.begin(), list.end(), &slot), list.end());
        slot.body->dirty = true;
    }
    if (slot.own) {
        // Now carried by a body or due to be built anew, the collider must not leave its old
        // static object in the world.
        RemoveProxy(*slot.own);
        slot.own.reset();
    }
    slot.proxy = nullptr;
    slot.body = found;
    if (found) {
        found->colliders.push_back(&slot);
        found->dirty = true;
    } else {
        slot.needsBuild = true;
    }
}

void WorldState::ResolveAttachments() {
    // Copied because the flag is cleared further down, while the joints still have to be told
    // afterwards.
    const bool everyBody = bodiesChanged_;
    const bool layersChanged = layers_.revision() != layersRevision_;
    layersRevision_ = layers_.revision();
    for (auto& owned : colliders_) {
        ColliderSlot& slot = *owned;
        if (everyBody || !slot.resolved) {
            Resolve(slot);
        } else if (!ChainIntact(slot)) {
            // Resolve returns early when the body is unchanged, so it would not mark the body
            // itself; the comparison needs the value from before the call.
            BodySlot* before = slot.body;
            Resolve(slot);
            // Moved to another place under the same body: its pose on the body changed.
            if (slot.body && slot.body == before) slot.body->dirty = true;
        }
        const int layer = slot.collider->gameObject()->layer();
        // Layer bits are stored in the proxy, so a change to the layer table concerns every
        // collider, even one whose own revision and layer stayed the same.
        if (layersChanged || slot.collider->revision() != slot.revision || layer != slot.layer) {
            slot.revision = slot.collider->revision();
            slot.layer = layer;
            if (slot.body) {
                slot.body->dirty = true;
            } else {
                slot.needsBuild = true;
            }
        }
    }
    // A body that has just arrived may be the one a joint was waiting for, and one that left may
    // have been its partner.
    if (everyBody) jointsChanged_ = true;
    bodiesChanged_ = false;
    for (auto& body : bodies_) {
        if (body->body->revision() != body->revision) body->dirty = true;
    }
}

void WorldState::ResolveJoints() {
    bool linksChanged = false;
    for (auto& owned : joints_) {
        JointSlot& slot = *owned;
        const CharacterJoint& joint = *slot.joint;
        // A joint without a body on its own object is not skipped, so it is looked up at each step
        // until one turns up.
        if (!jointsChanged_ && joint.framesRevision() == slot.framesRevision && slot.a) continue;
        BodySlot* a = Lookup(bodySlots_, joint.GetComponent<Rigidbody>());
        BodySlot* b = Lookup(bodySlots_, joint.connectedBody());
        if (!a && !slot.warnedNoBody) {
            Log::Warning(Where(joint) + ": no rigid body on its object; the joint holds nothing");
            slot.warnedNoBody = true;
        }
        // Same bodies at both ends: the constraint and the counts stay as they are.
        if (a == slot.a && b == slot.b) continue;
        if (slot.inWorld) world_->removeConstraint(slot.constraint.get());
        slot.inWorld = false;
        slot.constraint.reset();
        // The old ends are released before the new ones are counted, so a body that stays on the
        // joint ends with the same count, though it is marked dirty.
        for (BodySlot* body : {slot.a, slot.b}) {
            if (body) {
                --body->joints;
                body->dirty = true;
            }
        }
        slot.a = a;
        slot.b = b;
        for (BodySlot* body : {slot.a, slot.b}) {
            if (body) {
                ++body->joints;
                body->dirty = true;
            }
        }
        linksChanged = true;
    }
    if (linksChanged || jointsChanged_) {
        // Filled from scratch, so pairs of removed joints vanish. Joints tied to the world have no
        // second body and add nothing.
        linked_.clear();
        for (const auto& slot : joints_) {
            if (slot->a && slot->b && !slot->joint->enableCollision()) {
                const auto key = std::minmax(slot->a->sequence, slot->b->sequence);
                linked_.emplace_back(key.first, key.second);
            }
        }
        // PairFilter finds pairs by binary search, which needs this order.
        std::sort(linked_.begin(), linked_.end());
    }
    // Cleared last, as both the loop and the refill above depend on it.
    jointsChanged_ = false;
}

}  // namespace platform::physics_internal

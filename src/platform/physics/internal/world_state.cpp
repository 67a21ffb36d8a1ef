#include "platform/physics/internal/world_state.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/internal/body_access.h"
#include "platform/physics/internal/bullet_math.h"
#include "platform/physics/internal/shape_geometry.h"
#include "platform/physics/rigidbody.h"

namespace platform::physics_internal {
namespace {

// Shapes closer than this count as touching, so a body resting on the ground does not
// flicker between touching and not from one step to the next.
constexpr float kTouchDistance = 0.01f;  // [Units: world units]
constexpr float kSmallestSize = 1e-4f;   // [Units: world units] shapes are never thinner than this
constexpr float kBoxMargin = 0.04f;      // [Units: world units] Bullet's rounding of box edges, at most
// Ragdoll chains stay on their sockets through a landing with this many; Bullet's default is 10.
constexpr int kSolverIterations = 20;

Proxy* ProxyOf(const btCollisionObject* object) { return static_cast<Proxy*>(object->getUserPointer()); }

Vector3 ScaleOf(const Matrix4& m) {
    return {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))};
}

bool SameScale(const Vector3& a, const Vector3& b) {
    const Vector3 d = glm::abs(a - b);
    return d.x <= 1e-5f * std::abs(a.x) + 1e-7f && d.y <= 1e-5f * std::abs(a.y) + 1e-7f &&
           d.z <= 1e-5f * std::abs(a.z) + 1e-7f;
}

Quaternion RotationOf(const Matrix4& m) {
    Vector3 x(m[0]), y(m[1]), z(m[2]);
    const auto unit = [](const Vector3& v, const Vector3& fallback) {
        const float length = glm::length(v);
        return length > 1e-12f ? v / length : fallback;
    };
    x = unit(x, axis::kRight);
    y = unit(y, axis::kUp);
    z = unit(z, axis::kForward);
    if (glm::dot(glm::cross(x, y), z) < 0) x = -x;
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

btTransform PoseOf(const Matrix4& m, const Vector3& localOffset = Vector3(0)) {
    return ToBt(Vector3(m * Vector4(localOffset, 1.0f)), RotationOf(m));
}

// A collider's shape as Bullet sees it, in the collider's own frame (its centre at the origin).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider) {
    switch (collider.shape()) {
        case Collider::Shape::Box: {
            const Vector3 half = glm::max(static_cast<const BoxCollider&>(collider).worldHalfExtents(),
                                          Vector3(kSmallestSize));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(kBoxMargin, 0.25f * std::min(half.x, std::min(half.y, half.z))));
            return box;
        }
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(static_cast<const SphereCollider&>(collider).worldRadius(), kSmallestSize));
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const CapsuleCollider::Segment s = capsule.worldSegment();
            const float radius = std::max(s.radius, kSmallestSize);
            const float length = glm::length(s.b - s.a);
            switch (std::clamp(capsule.direction(), 0, 2)) {
                case 0: return std::make_unique<btCapsuleShapeX>(radius, length);
                case 2: return std::make_unique<btCapsuleShapeZ>(radius, length);
                default: return std::make_unique<btCapsuleShape>(radius, length);
            }
        }
    }
    return std::make_unique<btSphereShape>(kSmallestSize);
}

std::string Where(const Component& component) {
    return Concat(component.TypeName(), " on '", component.gameObject()->Path(), "'");
}

// Values a designer can get wrong in a content file; the shape is still made from their size.
void ReportBadValues(const Collider& collider) {
    const auto warn = [&](const std::string& what) { Log::Warning(Where(collider) + ": " + what); };
    switch (collider.shape()) {
        case Collider::Shape::Box: {
            const Vector3 size = static_cast<const BoxCollider&>(collider).size();
            if (size.x < 0 || size.y < 0 || size.z < 0) warn("size has a negative axis; its magnitude is used");
            break;
        }
        case Collider::Shape::Sphere:
            if (static_cast<const SphereCollider&>(collider).radius() < 0) warn("radius is negative; its magnitude is used");
            break;
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            if (capsule.radius() < 0) warn("radius is negative; its magnitude is used");
            if (capsule.height() < 0) warn("height is negative; its magnitude is used");
            if (capsule.direction() < 0 || capsule.direction() > 2) {
                warn(Concat("direction ", capsule.direction(), " is not 0, 1 or 2; using ",
                            std::clamp(capsule.direction(), 0, 2)));
            }
            break;
        }
    }
}

void ReportBadValues(const Rigidbody& body) {
    if (!(body.mass() > 0)) Log::Warning(Where(body) + Concat(": mass ", body.mass(), " must be above 0; using 1e-7"));
    if (body.drag() < 0) Log::Warning(Where(body) + ": drag is negative; using 0");
    if (body.angularDrag() < 0) Log::Warning(Where(body) + ": angular drag is negative; using 0");
}

// Bullet damps by (1 - d)^dt per step; a drag of k per second should keep e^(-k dt).
btScalar DampingOf(float drag) { return 1.0f - std::exp(-std::max(drag, 0.0f)); }

int DepthOf(const Transform* t) {
    int depth = 0;
    for (; t->parent(); t = t->parent()) ++depth;
    return depth;
}

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const std::vector<std::pair<uint64_t, uint64_t>>& linked) : linked_(linked) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Proxy& a = *ProxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Proxy& b = *ProxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a.owner && !b.owner) return false;  // static against static: nothing to report or solve
        if (a.owner == b.owner) return false;    // colliders of one body never meet each other
        if (!(a.layerBits & b.collidesWith) || !(b.layerBits & a.collidesWith)) return false;
        if (a.owner && b.owner) {
            const auto key = std::minmax(a.owner->sequence, b.owner->sequence);
            if (std::binary_search(linked_.begin(), linked_.end(), std::make_pair(key.first, key.second))) return false;
        }
        return true;
    }

private:
    const std::vector<std::pair<uint64_t, uint64_t>>& linked_;
};

void RememberLocalPose(ColliderSlot& slot) {
    slot.posedLocalPosition = slot.transform->localPosition();
    slot.posedLocalRotation = slot.transform->localRotation();
}

template <class Slot, class Key>
Slot* Lookup(const std::unordered_map<const Key*, Slot*>& map, const Key* key) {
    if (!key) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

// ---- set-up ----

WorldState::WorldState(const CollisionLayers& layers) : layers_(layers) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = std::make_unique<PairFilter>(linked_);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Objects that did not move keep their bounds; the sync wakes the ones that did.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->getSolverInfo().m_numIterations = kSolverIterations;
    layersRevision_ = layers_.revision();
}

WorldState::~WorldState() {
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
    if (colliderSlots_.count(collider)) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = collider;
    slot->transform = collider->transform();
    slot->id = collider->id();
    slot->sequence = collider->sequence();
    slot->revision = collider->revision();
    slot->layer = collider->gameObject()->layer();
    colliderSlots_[collider] = slot.get();
    colliders_.push_back(std::move(slot));
}

void WorldState::Remove(Collider* collider) {
    const auto it = colliderSlots_.find(collider);
    if (it == colliderSlots_.end()) return;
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
    step_ = step;
    DropRemoved();
    ResolveAttachments();
    ResolveJoints();
    RebuildBodies();
    BuildOwnProxies();
    SyncJoints();
    SyncPoses();
    ApplyBodyCommands(step);
    world_->stepSimulation(step, 0);
    WriteBack();
    std::vector<Touch> touches = GatherTouches();
    Deliver(touches);
}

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
            joint->constraint.reset();
            joint->inWorld = false;
            if (joint->a == body.get()) joint->a = nullptr;
            if (joint->b == body.get()) joint->b = nullptr;
            jointsChanged_ = true;
        }
        // Its colliders look for a body again (one further up, or none).
        for (ColliderSlot* slot : body->colliders) {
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

bool WorldState::ChainIntact(const ColliderSlot& slot) const {
    const auto& chain = slot.chain;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->parent() != chain[i + 1]) return false;
    }
    // A static collider depends on every ancestor up to the root: one could gain a body.
    return slot.body || chain.empty() || chain.back()->parent() == nullptr;
}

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
    if (found == slot.body && (found || slot.own)) return;
    if (slot.body) {
        auto& list = slot.body->colliders;
        list.erase(std::remove(list.begin(), list.end(), &slot), list.end());
        slot.body->dirty = true;
    }
    if (slot.own) {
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
    const bool everyBody = bodiesChanged_;
    const bool layersChanged = layers_.revision() != layersRevision_;
    layersRevision_ = layers_.revision();
    for (auto& owned : colliders_) {
        ColliderSlot& slot = *owned;
        if (everyBody || !slot.resolved) {
            Resolve(slot);
        } else if (!ChainIntact(slot)) {
            BodySlot* before = slot.body;
            Resolve(slot);
            // Moved to another place under the same body: its pose on the body changed.
            if (slot.body && slot.body == before) slot.body->dirty = true;
        }
        const int layer = slot.collider->gameObject()->layer();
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
        if (!jointsChanged_ && joint.framesRevision() == slot.framesRevision && slot.a) continue;
        BodySlot* a = Lookup(bodySlots_, joint.GetComponent<Rigidbody>());
        BodySlot* b = Lookup(bodySlots_, joint.connectedBody());
        if (!a && !slot.warnedNoBody) {
            Log::Warning(Where(joint) + ": no rigid body on its object; the joint holds nothing");
            slot.warnedNoBody = true;
        }
        if (a == slot.a && b == slot.b) continue;
        if (slot.inWorld) world_->removeConstraint(slot.constraint.get());
        slot.inWorld = false;
        slot.constraint.reset();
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
        linked_.clear();
        for (const auto& slot : joints_) {
            if (slot->a && slot->b && !slot->joint->enableCollision()) {
                const auto key = std::minmax(slot->a->sequence, slot->b->sequence);
                linked_.emplace_back(key.first, key.second);
            }
        }
        std::sort(linked_.begin(), linked_.end());
    }
    jointsChanged_ = false;
}

bool WorldState::BodyNeedsWorld(const BodySlot& body) const {
    return body.dynamic || !body.proxy.colliders.empty() || body.joints > 0;
}

void WorldState::RebuildBodies() {
    for (auto& body : bodies_) {
        if (body->dirty) RebuildBody(*body);
    }
}

void WorldState::RebuildBody(BodySlot& body) {
    Rigidbody& rb = *body.body;
    Proxy& proxy = body.proxy;
    const bool wasDynamic = body.dynamic && proxy.object;
    const btVector3 keptVelocity = wasDynamic ? proxy.object->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 keptSpin = wasDynamic ? proxy.object->getAngularVelocity() : btVector3(0, 0, 0);

    RemoveConstraintsOf(body);
    RemoveProxy(proxy);
    if (body.checkedRevision != rb.revision() + 1) {
        ReportBadValues(rb);
        body.checkedRevision = rb.revision() + 1;
    }
    body.revision = rb.revision();
    body.dynamic = !rb.isKinematic();
    body.writesTransform = rb.writesTransform();
    std::sort(body.colliders.begin(), body.colliders.end(),
              [](const ColliderSlot* x, const ColliderSlot* y) { return x->sequence < y->sequence; });
    for (ColliderSlot* slot : body.colliders) {
        if (slot->own) {
            RemoveProxy(*slot->own);
            slot->own.reset();
        }
        slot->needsBuild = false;
        slot->trigger = slot->collider->isTrigger();
    }

    const Matrix4& bodyMatrix = body.transform->localToWorldMatrix();
    const btTransform bodyPose = PoseOf(bodyMatrix);
    BuildCompound(body, proxy, /*triggers=*/false, bodyPose.inverse());
    if (proxy.colliders.empty()) {
        proxy.shape = std::make_unique<btSphereShape>(0.05f);  // mass carrier only: pairs with nothing
    }
    if (!proxy.object) {
        proxy.object =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, proxy.shape.get()));
        proxy.object->setUserPointer(&proxy);
    } else {
        proxy.object->setCollisionShape(proxy.shape.get());
    }
    ConfigureMotion(body);
    btRigidBody& object = *proxy.object;
    object.setWorldTransform(bodyPose);
    object.setInterpolationWorldTransform(bodyPose);
    object.setLinearVelocity(body.dynamic ? keptVelocity : btVector3(0, 0, 0));
    object.setAngularVelocity(body.dynamic ? keptSpin : btVector3(0, 0, 0));
    object.setInterpolationLinearVelocity(object.getLinearVelocity());
    object.setInterpolationAngularVelocity(object.getAngularVelocity());
    body.syncedMatrix = bodyMatrix;
    body.builtScale = ScaleOf(bodyMatrix);
    proxy.moved = true;
    if (BodyNeedsWorld(body)) InsertProxy(proxy, body.dynamic);
    if (body.dynamic) {
        object.setGravity(rb.useGravity() ? world_->getGravity() : btVector3(0, 0, 0));
        object.activate(true);
    }
    BuildSensors(body, bodyPose.inverse());
    body.dirty = false;
}

void WorldState::BuildCompound(BodySlot& body, Proxy& proxy, bool triggers, const btTransform& toBody) {
    // With its own tree of child bounds, two compounds meet child against child only where
    // their bounds overlap, rather than every child against every other.
    auto compound = std::make_unique<btCompoundShape>(true);
    proxy.childShapes.clear();
    proxy.colliders.clear();
    proxy.layerBits = 0;
    proxy.collidesWith = 0;
    for (ColliderSlot* slot : body.colliders) {
        if (slot->trigger != triggers) continue;
        CheckValues(*slot);
        const Matrix4& matrix = slot->transform->localToWorldMatrix();
        std::unique_ptr<btCollisionShape> shape = MakeShape(*slot->collider);
        compound->addChildShape(toBody * PoseOf(matrix, slot->collider->center()), shape.get());
        RememberLocalPose(*slot);
        slot->proxy = &proxy;
        slot->childIndex = static_cast<int>(proxy.colliders.size());
        slot->posedFrom = matrix;
        proxy.colliders.push_back(slot);
        proxy.childShapes.push_back(std::move(shape));
        proxy.layerBits |= 1u << (slot->layer & 31);
        proxy.collidesWith |= layers_.maskOf(slot->layer);
    }
    proxy.shape = std::move(compound);
}

void WorldState::ConfigureMotion(BodySlot& body) {
    const Rigidbody& rb = *body.body;
    btRigidBody& object = *body.proxy.object;
    const int flags =
        object.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.dynamic) {
        const float mass = std::max(rb.mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        object.getCollisionShape()->calculateLocalInertia(mass, inertia);
        object.setCollisionFlags(flags);
        object.setMassProps(mass, inertia);
        object.setDamping(DampingOf(rb.drag()), DampingOf(rb.angularDrag()));
        object.setFlags(rb.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
    } else {
        object.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        object.setMassProps(0, btVector3(0, 0, 0));
    }
    object.updateInertiaTensor();
}

void WorldState::BuildSensors(BodySlot& body, const btTransform& toBody) {
    if (body.sensors) {
        RemoveProxy(*body.sensors);
        body.sensors.reset();
    }
    auto sensors = std::make_unique<Proxy>();
    sensors->kind = ProxyKind::Sensor;
    sensors->owner = &body;
    BuildCompound(body, *sensors, /*triggers=*/true, toBody);
    if (sensors->colliders.empty()) return;
    sensors->object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, sensors->shape.get()));
    sensors->object->setUserPointer(sensors.get());
    sensors->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
    sensors->object->setWorldTransform(body.proxy.object->getWorldTransform());
    sensors->object->setInterpolationWorldTransform(body.proxy.object->getWorldTransform());
    InsertProxy(*sensors, false);
    body.sensors = std::move(sensors);
}

void WorldState::CheckValues(ColliderSlot& slot) {
    // Once per change, so a collider rebuilt often does not repeat itself.
    if (slot.checkedRevision == slot.collider->revision() + 1) return;
    ReportBadValues(*slot.collider);
    slot.checkedRevision = slot.collider->revision() + 1;
}

void WorldState::BuildOwnProxies() {
    for (auto& slot : colliders_) {
        if (slot->needsBuild && !slot->body) BuildOwnProxy(*slot);
    }
}

void WorldState::BuildOwnProxy(ColliderSlot& slot) {
    if (slot.own) RemoveProxy(*slot.own);
    CheckValues(slot);
    auto proxy = std::make_unique<Proxy>();
    proxy->kind = ProxyKind::Static;
    proxy->shape = MakeShape(*slot.collider);
    proxy->colliders = {&slot};
    proxy->layerBits = 1u << (slot.layer & 31);
    proxy->collidesWith = layers_.maskOf(slot.layer);
    proxy->object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, proxy->shape.get()));
    proxy->object->setUserPointer(proxy.get());
    slot.trigger = slot.collider->isTrigger();
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (slot.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    proxy->object->setCollisionFlags(flags);
    const Matrix4& matrix = slot.collider->transform()->localToWorldMatrix();
    const btTransform pose = PoseOf(matrix, slot.collider->center());
    proxy->object->setWorldTransform(pose);
    proxy->object->setInterpolationWorldTransform(pose);
    slot.posedFrom = matrix;
    slot.builtScale = ScaleOf(matrix);
    slot.childIndex = 0;
    slot.proxy = proxy.get();
    slot.needsBuild = false;
    InsertProxy(*proxy, false);
    slot.own = std::move(proxy);
}

void WorldState::InsertProxy(Proxy& proxy, bool dynamic) {
    if (proxy.inWorld) return;
    world_->addRigidBody(proxy.object.get(), -1, -1);
    proxy.inWorld = true;
    proxy.moved = true;
    if (!dynamic) SetAwake(proxy, true);
}

void WorldState::RemoveProxy(Proxy& proxy) {
    if (!proxy.inWorld) return;
    world_->removeRigidBody(proxy.object.get());
    proxy.inWorld = false;
}

void WorldState::SetAwake(Proxy& proxy, bool awake) {
    btRigidBody& object = *proxy.object;
    if (awake) {
        object.forceActivationState(ACTIVE_TAG);
        object.setDeactivationTime(0);
    } else if (object.getActivationState() != ISLAND_SLEEPING) {
        // Resting: Bullet skips pairs of two sleeping objects and keeps their contacts as they were.
        object.forceActivationState(ISLAND_SLEEPING);
        object.setLinearVelocity(btVector3(0, 0, 0));
        object.setAngularVelocity(btVector3(0, 0, 0));
        object.setInterpolationWorldTransform(object.getWorldTransform());
    }
}

void WorldState::SyncPoses() {
    for (auto& slot : colliders_) {
        if (slot->own && slot->own->inWorld) PlaceOwnProxy(*slot);
    }
    bool rebuilt = false;
    for (auto& body : bodies_) {
        const Matrix4& matrix = body->transform->localToWorldMatrix();
        if (matrix != body->syncedMatrix && !SameScale(ScaleOf(matrix), body->builtScale)) {
            RebuildBody(*body);
            rebuilt = true;
        }
        PlaceBody(*body);
    }
    if (rebuilt) SyncJoints();
}

void WorldState::PlaceOwnProxy(ColliderSlot& slot) {
    Proxy& proxy = *slot.own;
    const Matrix4& matrix = slot.transform->localToWorldMatrix();
    const bool moved = matrix != slot.posedFrom;
    if (moved) {
        if (!SameScale(ScaleOf(matrix), slot.builtScale)) {
            BuildOwnProxy(slot);
            return;
        }
        const btTransform pose = PoseOf(matrix, slot.collider->center());
        proxy.object->setWorldTransform(pose);
        proxy.object->setInterpolationWorldTransform(pose);
        slot.posedFrom = matrix;
    }
    SetAwake(proxy, moved || proxy.moved);
    proxy.moved = false;
}

void WorldState::PlaceBody(BodySlot& body) {
    Proxy& proxy = body.proxy;
    btRigidBody& object = *proxy.object;
    const Matrix4& matrix = body.transform->localToWorldMatrix();
    const bool moved = matrix != body.syncedMatrix;
    body.velocityBeforeStep = Vector3(0);
    if (moved) {
        const btTransform pose = PoseOf(matrix);
        if (!body.dynamic && step_ > 0) {
            body.velocityBeforeStep = (FromBt(pose.getOrigin()) - FromBt(object.getWorldTransform().getOrigin())) / step_;
        }
        object.setWorldTransform(pose);
        if (body.dynamic) {
            // Moved by the game (or by a parent): the simulation continues from there.
            object.setInterpolationWorldTransform(pose);
            object.activate(true);
        }
        body.syncedMatrix = matrix;
    }
    const bool solidsMoved = PlaceChildren(body, proxy, moved);
    if (solidsMoved && body.dynamic) object.activate(true);
    if (!body.dynamic && proxy.inWorld) SetAwake(proxy, moved || solidsMoved || proxy.moved);
    proxy.moved = false;

    if (!body.sensors) return;
    // The sensors ride on the body's simulated pose, which is the transform's unless the body
    // keeps its pose to itself.
    Proxy& sensors = *body.sensors;
    const bool sensorsMoved = PlaceChildren(body, sensors, moved);
    const bool carried = !(sensors.object->getWorldTransform() == object.getWorldTransform());
    if (carried) sensors.object->setWorldTransform(object.getWorldTransform());
    SetAwake(sensors, carried || sensorsMoved || sensors.moved);
    sensors.moved = false;
}

bool WorldState::PlaceChildren(const BodySlot& body, Proxy& compoundProxy, bool bodyMoved) {
    // Colliders on child objects ride in the compound at their pose relative to the body.
    bool changed = false;
    btTransform toBody;
    bool haveToBody = false;
    auto* compound = static_cast<btCompoundShape*>(compoundProxy.shape.get());
    for (size_t i = 0; i < compoundProxy.colliders.size(); ++i) {
        ColliderSlot& slot = *compoundProxy.colliders[i];
        const Transform* t = slot.transform;
        if (t == body.transform) continue;
        const Matrix4& childMatrix = t->localToWorldMatrix();
        if (t->parent() == body.transform) {
            // Carried along with the body, not moved on it: nothing to do.
            if (t->localPosition() == slot.posedLocalPosition && t->localRotation() == slot.posedLocalRotation) continue;
            slot.posedLocalPosition = t->localPosition();
            slot.posedLocalRotation = t->localRotation();
        } else if (!bodyMoved && childMatrix == slot.posedFrom) {
            continue;
        }
        slot.posedFrom = childMatrix;
        if (!haveToBody) {
            toBody = PoseOf(body.transform->localToWorldMatrix()).inverse();
            haveToBody = true;
        }
        compound->updateChildTransform(static_cast<int>(i), toBody * PoseOf(childMatrix, slot.collider->center()), false);
        changed = true;
    }
    if (changed) compound->recalculateLocalAabb();
    return changed;
}

void WorldState::ApplyBodyCommands(float step) {
    for (auto& body : bodies_) {
        const BodyCommands commands = BodyAccess::Take(*body->body);
        if (!body->dynamic || !body->proxy.inWorld) continue;  // kinematic bodies move only by their transform
        btRigidBody& object = *body->proxy.object;
        const bool changes = commands.velocitySet || commands.angularVelocitySet ||
                             commands.velocityChange != Vector3(0) || commands.acceleration != Vector3(0);
        if (changes) {
            Vector3 velocity = commands.velocitySet ? commands.velocity : FromBt(object.getLinearVelocity());
            velocity += commands.velocityChange + commands.acceleration * step;
            object.setLinearVelocity(ToBt(velocity));
            if (commands.angularVelocitySet) object.setAngularVelocity(ToBt(commands.angularVelocity * kDeg2Rad));
            object.activate(true);
        }
        body->velocityBeforeStep = FromBt(object.getLinearVelocity());
    }
}

// ---- joints ----

void WorldState::RemoveConstraintsOf(const BodySlot& body) {
    for (auto& joint : joints_) {
        if ((joint->a == &body || joint->b == &body) && joint->inWorld) {
            world_->removeConstraint(joint->constraint.get());
            joint->inWorld = false;
        }
    }
}

void WorldState::SyncJoints() {
    for (auto& owned : joints_) {
        JointSlot& slot = *owned;
        if (!slot.a || !slot.a->proxy.object) continue;
        if (slot.b && !slot.b->proxy.object) continue;
        if (!slot.constraint) BuildConstraint(slot);
        const CharacterJoint& joint = *slot.joint;
        if (joint.framesRevision() != slot.framesRevision || joint.limitsRevision() != slot.limitsRevision) {
            ApplyFrames(slot);
        }
        const bool wanted = slot.a->proxy.inWorld && (!slot.b || slot.b->proxy.inWorld) &&
                            (slot.a->dynamic || (slot.b && slot.b->dynamic));
        if (wanted != slot.inWorld) {
            if (wanted) {
                world_->addConstraint(slot.constraint.get(), false);
            } else {
                world_->removeConstraint(slot.constraint.get());
            }
            slot.inWorld = wanted;
        }
    }
}

void WorldState::BuildConstraint(JointSlot& slot) {
    const Quaternion ra = slot.a->body->transform()->rotation();
    const Quaternion rb = slot.b ? slot.b->body->transform()->rotation() : IdentityRotation();
    slot.restRelative = glm::inverse(rb) * ra;
    ApplyFrames(slot);
}

void WorldState::ApplyFrames(JointSlot& slot) {
    const CharacterJoint& joint = *slot.joint;
    // The joint's frame on the body: x along the twist axis, y along the swing axis.
    Vector3 x = glm::length(joint.axis()) > 1e-6f ? glm::normalize(joint.axis()) : axis::kRight;
    Vector3 y = joint.swingAxis() - x * glm::dot(joint.swingAxis(), x);
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::cross(axis::kForward, x) : glm::cross(x, axis::kRight);
    y = glm::normalize(y);
    const Vector3 z = glm::cross(x, y);
    const Quaternion frame = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
    const Quaternion frameB = slot.restRelative * frame;

    // Bullet's twist range is symmetric about zero: turning the body's frame back about the
    // twist axis by the middle of our range centres it, and leaves the swing cone, which
    // Bullet measures in the connected frame, where it was.
    const float low = std::clamp(joint.lowTwistLimit().limit, -177.0f, 177.0f);
    const float high = std::clamp(joint.highTwistLimit().limit, low, 177.0f);
    const float middle = (low + high) * 0.5f;
    const Quaternion frameA = frame * glm::angleAxis(-middle * kDeg2Rad, axis::kRight);

    const Vector3 anchorA = joint.anchor() * slot.a->body->transform()->lossyScale();
    const Vector3 connected = joint.connectedAnchor();
    const Vector3 anchorB = slot.b ? connected * slot.b->body->transform()->lossyScale() : connected;
    const btTransform inA(ToBt(frameA), ToBt(anchorA));
    const btTransform inB(ToBt(frameB), ToBt(anchorB));
    if (!slot.constraint) {
        btRigidBody& other = slot.b ? *slot.b->proxy.object : btTypedConstraint::getFixedBody();
        slot.constraint = std::make_unique<btConeTwistConstraint>(*slot.a->proxy.object, other, inA, inB);
    } else {
        slot.constraint->setFrames(inA, inB);
    }
    // Bullet's first swing span turns about the frame's z axis, the second about its y axis.
    const auto span = [](float degrees) { return std::clamp(std::abs(degrees), 0.0f, 177.0f) * kDeg2Rad; };
    slot.constraint->setLimit(span(joint.swing2Limit().limit), span(joint.swing1Limit().limit),
                              std::max((high - low) * 0.5f, 0.0f) * kDeg2Rad);
    slot.framesRevision = joint.framesRevision();
    slot.limitsRevision = joint.limitsRevision();
    slot.a->proxy.object->activate(true);
    if (slot.b) slot.b->proxy.object->activate(true);
}

// ---- after the step ----

void WorldState::WriteBack() {
    struct Pending {
        int depth;
        uint64_t sequence;
        BodySlot* body;
    };
    std::vector<Pending> writes;
    for (auto& body : bodies_) {
        Rigidbody& rb = *body->body;
        if (!body->dynamic || !body->proxy.inWorld) {
            BodyAccess::Report(rb, Vector3(0), Vector3(0), body->proxy.inWorld);
            continue;
        }
        const btRigidBody& object = *body->proxy.object;
        BodyAccess::Report(rb, FromBt(object.getLinearVelocity()), FromBt(object.getAngularVelocity()) * kRad2Deg, true);
        if (body->writesTransform && object.isActive()) writes.push_back({DepthOf(rb.transform()), body->sequence, body.get()});
    }
    // Parents first: a child's world pose is set after the parent has moved it.
    std::sort(writes.begin(), writes.end(), [](const Pending& x, const Pending& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.sequence < y.sequence;
    });
    for (const Pending& write : writes) {
        const btTransform& pose = write.body->proxy.object->getWorldTransform();
        write.body->body->transform()->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    }
    for (const Pending& write : writes) {
        write.body->syncedMatrix = write.body->body->transform()->localToWorldMatrix();
    }
}

namespace {

ColliderSlot* ChildAt(const Proxy& proxy, int index) {
    if (proxy.colliders.empty()) return nullptr;
    if (proxy.kind == ProxyKind::Static || proxy.colliders.size() == 1) return proxy.colliders.front();
    if (index < 0 || index >= static_cast<int>(proxy.colliders.size())) return nullptr;
    return proxy.colliders[static_cast<size_t>(index)];
}

}  // namespace

std::vector<Touch> WorldState::GatherTouches() const {
    std::vector<Touch> touches;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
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
            if (!layers_.Collides(a->layer, b->layer)) continue;
            Touch touch;
            touch.trigger = a->trigger || b->trigger;
            const bool swap = b->sequence < a->sequence;
            touch.a = swap ? b : a;
            touch.b = swap ? a : b;
            if (!touch.trigger) {
                ContactPoint contact;
                contact.point = FromBt(swap ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
                contact.normal = FromBt(swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
                contact.separation = point.getDistance();
                contact.thisCollider = touch.a->collider;
                contact.otherCollider = touch.b->collider;
                touch.contacts.push_back(contact);
            }
            touches.push_back(std::move(touch));
        }
    }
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

// ---- queries ----

std::vector<Collider*> WorldState::colliders() const {
    std::vector<const ColliderSlot*> live;
    for (const auto& slot : colliders_) {
        if (!slot->removed) live.push_back(slot.get());
    }
    std::sort(live.begin(), live.end(), [](const auto* x, const auto* y) { return x->sequence < y->sequence; });
    std::vector<Collider*> out;
    out.reserve(live.size());
    for (const ColliderSlot* slot : live) out.push_back(slot->collider);
    return out;
}

namespace {
bool RayMeetsBounds(const Ray& ray, const Bounds& bounds, float maxDistance) {
    const Vector3 low = bounds.min(), high = bounds.max();
    float enter = 0, exit = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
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

std::vector<RaycastHit> WorldState::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                               QueryTriggerInteraction triggers) const {
    std::vector<std::pair<uint64_t, RaycastHit>> found;
    for (const auto& slot : colliders_) {
        if (slot->removed) continue;
        const Collider& collider = *slot->collider;
        if (!collider.participates()) continue;
        if (!((layerMask >> (collider.gameObject()->layer() & 31)) & 1u)) continue;
        if (triggers == QueryTriggerInteraction::Ignore && collider.isTrigger()) continue;
        if (!RayMeetsBounds(ray, collider.bounds(), maxDistance)) continue;
        RaycastHit hit;
        if (collider.Raycast(ray, hit, maxDistance)) found.emplace_back(slot->sequence, hit);
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
    });
    std::vector<RaycastHit> hits;
    hits.reserve(found.size());
    for (auto& entry : found) hits.push_back(entry.second);
    return hits;
}

}  // namespace platform::physics_internal

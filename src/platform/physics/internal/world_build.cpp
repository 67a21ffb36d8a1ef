// Building the Bullet side of the slots: a body's solid and trigger compounds, a static
// collider's own object, their shapes and motion, and taking them in and out of the world.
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

// Applied to a box's half extents and to a radius, so a collider scaled to zero on an axis still
// gives Bullet a shape with some volume.
constexpr float kSmallestSize = 1e-4f;   // [Units: world units] shapes are never thinner than this
constexpr float kBoxMargin = 0.04f;      // [Units: world units] Bullet's rounding of box edges, at most

// A collider's shape as Bullet sees it, in the collider's own frame (its centre at the origin).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider) {
    // Sizes are taken in world units, so the transform's scale is baked into the shape and the
    // pose given to Bullet carries none. A changed scale therefore needs a new shape, not just a
    // new pose.
    switch (collider.shape()) {
        case Collider::Shape::Box: {
            const Vector3 half = glm::max(static_cast<const BoxCollider&>(collider).worldHalfExtents(),
                                          Vector3(kSmallestSize));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin shrinks with the thinnest side so that rounding never takes over a thin
            // box. With half extents (0.5, 0.05, 0.5) it is 0.25 * 0.05 = 0.0125; from a smallest
            // half extent of 0.16 upwards it stays at 0.04.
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
            // Bullet's capsule height is the distance between the two cap centres, without the
            // caps, which is just the length of the segment.
            const float length = glm::length(s.b - s.a);
            // An out-of-range direction goes to the nearest axis, as the warning in
            // ReportBadValues says: -1 becomes 0 (x) and 5 becomes 2 (z).
            switch (std::clamp(capsule.direction(), 0, 2)) {
                case 0: return std::make_unique<btCapsuleShapeX>(radius, length);
                case 2: return std::make_unique<btCapsuleShapeZ>(radius, length);
                default: return std::make_unique<btCapsuleShape>(radius, length);
            }
        }
    }
    return std::make_unique<btSphereShape>(kSmallestSize);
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

void RememberLocalPose(ColliderSlot& slot) {
    slot.posedLocalPosition = slot.transform->localPosition();
    slot.posedLocalRotation = slot.transform->localRotation();
}

}  // namespace

// The proxy's colliders are the solid ones only. A kinematic body with nothing but triggers and no
// joints stays out of the world itself, while its sensors go in through their own proxy.
bool WorldState::BodyNeedsWorld(const BodySlot& body) const {
    return body.dynamic || !body.proxy.colliders.empty() || body.joints > 0;
}

void WorldState::RebuildBodies() {
    for (auto& body : bodies_) {
        if (body->dirty) RebuildBody(*body);
    }
}

// Takes the body out of the world, builds its solid compound, sets motion and pose, puts it back
// and then builds the sensors. The Bullet object is reused when there is one, because joint
// constraints refer to it; they are only taken out here, and SyncJoints adds them again once the
// body is back.
void WorldState::RebuildBody(BodySlot& body) {
    Rigidbody& rb = *body.body;
    Proxy& proxy = body.proxy;
    // Read before body.dynamic is overwritten below: velocity carries over only when the body was
    // dynamic before and still is.
    const bool wasDynamic = body.dynamic && proxy.object;
    const btVector3 keptVelocity = wasDynamic ? proxy.object->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 keptSpin = wasDynamic ? proxy.object->getAngularVelocity() : btVector3(0, 0, 0);

    RemoveConstraintsOf(body);
    RemoveProxy(proxy);
    // The stored value is the revision plus one, so a stored 0 never matches a real revision.
    // After a check at revision 4 it holds 5, and further rebuilds at revision 4 stay silent.
    if (body.checkedRevision != rb.revision() + 1) {
        ReportBadValues(rb);
        body.checkedRevision = rb.revision() + 1;
    }
    body.revision = rb.revision();
    body.dynamic = !rb.isKinematic();
    body.writesTransform = rb.writesTransform();
    // Child indices follow this order, so they depend on the colliders' sequence and not on the
    // order in which they joined the body.
    std::sort(body.colliders.begin(), body.colliders.end(),
              [](const ColliderSlot* x, const ColliderSlot* y) { return x->sequence < y->sequence; });
    // A collider that had a static object of its own gives it up here, or it would be in the world
    // twice. The trigger flag has to be fresh for every slot before either compound is built,
    // since BuildCompound picks its children by it.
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
        // BuildCompound has left the layer masks at 0 in this case. The sphere gives
        // ConfigureMotion an inertia to work with: for mass 1 it is 0.4 * 1 * 0.05^2 = 0.001 about
        // each axis.
        proxy.shape = std::make_unique<btSphereShape>(0.05f);  // mass carrier only: pairs with nothing
        proxy.compound = nullptr;
    }
    if (!proxy.object) {
        proxy.object =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, proxy.shape.get()));
        proxy.object->setUserPointer(&proxy);
    } else {
        // The shape the object pointed at was freed when proxy.shape was replaced, so the new one
        // must be set before ConfigureMotion asks it for the inertia.
        proxy.object->setCollisionShape(proxy.shape.get());
    }
    ConfigureMotion(body);
    btRigidBody& object = *proxy.object;
    object.setWorldTransform(bodyPose);
    // Bullet derives a kinematic body's velocity from the step between its interpolation and world
    // transforms, so leaving the old one would turn a rebuild into a burst of speed.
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
        // Must follow both ConfigureMotion and InsertProxy: Bullet turns the acceleration into a
        // force using the mass, and adding a body to the world can overwrite its gravity.
        object.setGravity(rb.useGravity() ? world_->getGravity() : btVector3(0, 0, 0));
        object.activate(true);
    }
    // Comes last because the sensors copy their pose from the body's object.
    BuildSensors(body, bodyPose.inverse());
    body.dirty = false;
}

// Fills the proxy with the body's triggers or its solids, posed relative to the body. For an
// unrotated body at (10, 0, 0), a collider centred at (10, 1, 0) becomes a child at (0, 1, 0).
void WorldState::BuildCompound(BodySlot& body, Proxy& proxy, bool triggers, const btTransform& toBody) {
    // With its own tree of child bounds, two compounds meet child against child only where
    // their bounds overlap, rather than every child against every other.
    auto compound = std::make_unique<PosedCompound>();
    proxy.childShapes.clear();
    proxy.colliders.clear();
    proxy.layerBits = 0;
    proxy.collidesWith = 0;
    for (ColliderSlot* slot : body.colliders) {
        if (slot->trigger != triggers) continue;
        CheckValues(*slot);
        const Matrix4& matrix = slot->transform->localToWorldMatrix();
        std::unique_ptr<btCollisionShape> shape = MakeShape(*slot->collider);
        compound->AddChild(toBody * PoseOf(matrix, slot->collider->center()), shape.get());
        RememberLocalPose(*slot);
        slot->proxy = &proxy;
        // The slot's place in proxy.colliders equals its child number in the compound; ChildAt
        // relies on this to turn the index in a contact point back into a collider.
        slot->childIndex = static_cast<int>(proxy.colliders.size());
        slot->posedFrom = matrix;
        proxy.colliders.push_back(slot);
        // Keeps the child shape alive, as the compound was given only a raw pointer.
        proxy.childShapes.push_back(std::move(shape));
        // The masks are unions over the children: layers 3 and 5 give 8 | 32 = 40. They can only
        // rule out whole proxies, so contacts check the layers of each collider pair again.
        proxy.layerBits |= 1u << (slot->layer & 31);
        proxy.collidesWith |= layers_.maskOf(slot->layer);
    }
    proxy.compound = compound.get();
    proxy.shape = std::move(compound);
}

void WorldState::ConfigureMotion(BodySlot& body) {
    const Rigidbody& rb = *body.body;
    btRigidBody& object = *body.proxy.object;
    // Both bits are cleared first because the object is reused, and a body that was kinematic
    // before would otherwise stay so after turning dynamic.
    const int flags =
        object.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.dynamic) {
        const float mass = std::max(rb.mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        object.getCollisionShape()->calculateLocalInertia(mass, inertia);
        object.setCollisionFlags(flags);
        object.setMassProps(mass, inertia);
        // A drag of 0.5 is passed as 1 - e^(-0.5) = 0.39; over a 0.02 s step Bullet then keeps
        // 0.61^0.02 = 0.99 of the speed.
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
    // Without triggers the new proxy is dropped before it has an object, and body.sensors stays
    // null.
    if (sensors->colliders.empty()) return;
    sensors->object = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, sensors->shape.get()));
    sensors->object->setUserPointer(sensors.get());
    // Carried by the body, never pushing nor pushed: its speed is of no use to anyone. As a
    // kinematic object Bullet would work one out every step; as a static one it does not, and
    // nothing else differs for an object without contact response and without joints.
    const int motion = plain_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    sensors->object->setCollisionFlags(motion | btCollisionObject::CF_NO_CONTACT_RESPONSE);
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

// Only colliders without a body are built here; the others are covered by RebuildBody, which
// clears their needsBuild flag.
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
    // The shape is centred on its own origin, so the collider's centre goes into the pose, scale
    // included: centre (0, 1, 0) under a scale of 2 lies 2 units up.
    const btTransform pose = PoseOf(matrix, slot.collider->center());
    proxy->object->setWorldTransform(pose);
    proxy->object->setInterpolationWorldTransform(pose);
    slot.posedFrom = matrix;
    slot.builtScale = ScaleOf(matrix);
    slot.childIndex = 0;
    slot.proxy = proxy.get();
    slot.needsBuild = false;
    InsertProxy(*proxy, false);
    // Moving the pointer leaves the proxy at the same address, so the user pointer and slot.proxy
    // stay valid. A previous proxy, already out of the world, is freed here.
    slot.own = std::move(proxy);
}

void WorldState::InsertProxy(Proxy& proxy, bool dynamic) {
    if (proxy.inWorld) return;
    // Group and mask with all bits set make Bullet's own group test pass for every pair; the
    // layers live in the proxy's masks instead.
    world_->addRigidBody(proxy.object.get(), -1, -1);
    proxy.inWorld = true;
    proxy.moved = true;
    // Bullet puts a static body to sleep as it is added, so this has to come after addRigidBody.
    if (!dynamic) SetAwake(proxy, true);
}

// Leaves the object and its shapes in place and does nothing on a second call. It must run before
// either is freed, since the world holds raw pointers.
void WorldState::RemoveProxy(Proxy& proxy) {
    if (!proxy.inWorld) return;
    world_->removeRigidBody(proxy.object.get());
    proxy.inWorld = false;
}

}  // namespace platform::physics_internal

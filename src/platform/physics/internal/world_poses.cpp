// Poses between the scene and Bullet: placing what the game moved before the step, and
// writing the simulated poses back after it.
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

// Bullet takes a moving object whose bounds have gone wild (not finite, or too large for its
// tree) out of the step; a static one it keeps. Sensors are static to Bullet, so the world
// applies the same rule to them, with Bullet's own measure where the pose is not plainly sane.
bool BulletWouldLeaveOut(const btCollisionObject& object, const PosedCompound& compound) {
    const btTransform& pose = object.getWorldTransform();
    bool sane = compound.BoundsWithin(1e4f);
    for (int i = 0; i < 3 && sane; ++i) {
        const btVector3& row = pose.getBasis()[i];
        sane = std::abs(pose.getOrigin()[i]) <= 1e6f && std::abs(row[0]) <= 2 && std::abs(row[1]) <= 2 &&
               std::abs(row[2]) <= 2;
    }
    if (sane) return false;  // its bounds are at most a few 1e5 across
    btVector3 low, high;
    object.getCollisionShape()->getAabb(pose, low, high);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    low -= threshold;
    high += threshold;
    return !((high - low).length2() < btScalar(1e12));
}

int DepthOf(const Transform* t) {
    int depth = 0;
    for (; t->parent(); t = t->parent()) ++depth;
    return depth;
}

}  // namespace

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
        bool moved = matrix != body->syncedMatrix;
        if (moved && !SameScale(ScaleOf(matrix), body->builtScale)) {
            RebuildBody(*body);  // placed where its transform is
            rebuilt = true;
            moved = false;
        }
        PlaceBody(*body, moved);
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

void WorldState::PlaceBody(BodySlot& body, bool moved) {
    Proxy& proxy = body.proxy;
    btRigidBody& object = *proxy.object;
    const Matrix4& matrix = body.transform->localToWorldMatrix();
    body.velocityBeforeStep = Vector3(0);
    btTransform pose;
    if (moved) {
        pose = PoseOf(matrix);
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
    const bool solidsMoved = PlaceChildren(body, proxy, moved, moved ? &pose : nullptr);
    if (solidsMoved && body.dynamic) object.activate(true);
    if (!body.dynamic && proxy.inWorld) SetAwake(proxy, moved || solidsMoved || proxy.moved);
    proxy.moved = false;

    if (!body.sensors) return;
    // The sensors ride on the body's simulated pose, which is the transform's unless the body
    // keeps its pose to itself.
    Proxy& sensors = *body.sensors;
    const bool sensorsMoved = PlaceChildren(body, sensors, moved, moved ? &pose : nullptr);
    // Nothing but this moves a kinematic body's objects: unmoved, its sensors are where it is.
    const bool carried = (plain_ || moved || body.dynamic) &&
                         !(sensors.object->getWorldTransform() == object.getWorldTransform());
    if (carried) sensors.object->setWorldTransform(object.getWorldTransform());
    SetAwake(sensors, carried || sensorsMoved || sensors.moved);
    sensors.moved = false;
    if (!plain_ && sensors.object->isActive() && BulletWouldLeaveOut(*sensors.object, *sensors.compound)) {
        sensors.object->setActivationState(DISABLE_SIMULATION);
    }
}

bool WorldState::PlaceChildren(BodySlot& body, Proxy& compoundProxy, bool bodyMoved, const btTransform* bodyPose) {
    // Colliders on child objects ride in the compound at their pose relative to the body.
    bool changed = false;
    const btTransform* toBody = nullptr;
    PosedCompound* compound = compoundProxy.compound;
    if (!compound) return false;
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
        if (!toBody) toBody = &InversePoseOf(body, bodyPose);
        const btTransform pose = *toBody * PoseOf(childMatrix, slot.collider->center());
        if (plain_) {
            compound->updateChildTransform(static_cast<int>(i), pose, false);
        } else {
            compound->MoveChild(static_cast<int>(i), pose);
        }
        changed = true;
    }
    if (changed) {
        if (plain_) {
            compound->recalculateLocalAabb();
        } else {
            compound->RecalculateFromKeptBounds();
        }
    }
    return changed;
}

const btTransform& WorldState::InversePoseOf(BodySlot& body, const btTransform* bodyPose) {
    // The same matrix gives the same pose to the bit, so a body that stayed keeps its inverse.
    const Matrix4& matrix = body.transform->localToWorldMatrix();
    if (plain_ || matrix != body.inversePoseFrom) {
        body.inversePose = (bodyPose ? *bodyPose : PoseOf(matrix)).inverse();
        body.inversePoseFrom = matrix;
    }
    return body.inversePose;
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

}  // namespace platform::physics_internal

#pragma once
// The physics world's bookkeeping: one slot per registered collider, rigid body and joint,
// and the Bullet objects built from them. Only the physics module includes this.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collision_layers.h"
#include "platform/physics/internal/posed_compound.h"
#include "platform/physics/physics.h"

namespace platform {
class Collider;
class Rigidbody;
class CharacterJoint;
class Transform;
}  // namespace platform

namespace platform::physics_internal {

struct BodySlot;
struct ColliderSlot;

enum class ProxyKind {
    Static,  // one collider without a rigid body
    Body,    // a rigid body with its solid colliders as the children of a compound
    Sensor,  // the trigger colliders of a rigid body, as one compound carried along with it
};

// One Bullet collision object.
struct Proxy {
    ProxyKind kind = ProxyKind::Static;
    std::unique_ptr<btRigidBody> object;
    std::unique_ptr<btCollisionShape> shape;
    // `shape` as the compound it is for a body's or sensors' proxy; null when the shape is
    // anything else (a static collider's own, or a body's mass carrier without colliders).
    PosedCompound* compound = nullptr;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<ColliderSlot*> colliders;  // by compound child index; one for Static
    BodySlot* owner = nullptr;             // the rigid body whose colliders it holds
    uint32_t layerBits = 0;                // layers of its colliders
    uint32_t collidesWith = 0;             // layers that any of them collides with
    bool inWorld = false;
    bool moved = true;  // placed or changed since the last step
};

struct ColliderSlot {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, fixed for its life
    ObjectId id;
    uint64_t sequence = 0;
    bool removed = false;
    bool needsBuild = true;  // its own proxy (or its body's) must be made again
    bool resolved = false;
    bool trigger = false;  // as built
    uint32_t revision = 0;
    int layer = 0;
    BodySlot* body = nullptr;
    // The transforms from the collider's object up to the body's (or the root) when `body`
    // was found; a change of parent anywhere along it means looking again.
    std::vector<const Transform*> chain;
    std::unique_ptr<Proxy> own;  // the proxy of a static collider
    Proxy* proxy = nullptr;      // own, or its body's solid or sensor compound
    int childIndex = 0;
    Matrix4 posedFrom{0.0f};  // the transform's matrix when the proxy was last placed
    // The local pose when it was last placed, for a collider on a direct child of its body:
    // as long as that stays, the collider rides along unmoved on the body.
    Vector3 posedLocalPosition{0, 0, 0};
    Quaternion posedLocalRotation{0, 0, 0, 0};
    Vector3 builtScale{1, 1, 1};
    uint32_t checkedRevision = 0;  // revision + 1 whose values were last checked
};

struct BodySlot {
    Rigidbody* body = nullptr;
    Transform* transform = nullptr;  // the body's, fixed for its life
    ObjectId id;
    uint64_t sequence = 0;
    bool removed = false;
    bool dirty = true;  // colliders, flags or joints changed: rebuild the Bullet side
    uint32_t revision = 0;
    Proxy proxy;  // holds the btRigidBody, stable for the slot's life
    std::unique_ptr<Proxy> sensors;  // its trigger colliders, when it has any
    std::vector<ColliderSlot*> colliders;  // attached, solid and trigger
    int joints = 0;                        // joints that use it; keeps it in the world
    bool dynamic = false;
    bool writesTransform = true;
    Matrix4 syncedMatrix{0.0f};  // the transform's matrix when last placed from or written to
    // The inverse of the pose worked out from the transform's matrix `inversePoseFrom`: while the
    // matrix stays, children moved on the body are placed without working it out again. The zero
    // matrix, which no transform has, stands for none yet.
    Matrix4 inversePoseFrom{0.0f};
    btTransform inversePose;
    Vector3 builtScale{1, 1, 1};
    Vector3 velocityBeforeStep{0, 0, 0};
    uint32_t checkedRevision = 0;  // revision + 1 whose values were last checked
};

struct JointSlot {
    CharacterJoint* joint = nullptr;
    ObjectId id;
    uint64_t sequence = 0;
    bool removed = false;
    BodySlot* a = nullptr;  // the body on the joint's own object
    BodySlot* b = nullptr;  // the connected body; null: tied to the world
    std::unique_ptr<btConeTwistConstraint> constraint;
    bool inWorld = false;
    uint32_t limitsRevision = 0;
    uint32_t framesRevision = 0;
    bool warnedNoBody = false;
    // Rotation of the body relative to the connected one when the joint was made: its rest pose.
    Quaternion restRelative{1, 0, 0, 0};
};

// A pair of colliders touching after a step, lower sequence first.
struct Touch {
    ColliderSlot* a = nullptr;
    ColliderSlot* b = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // seen from a; collisions only
    struct Key {
        uint64_t a, b;
        bool trigger;
        friend bool operator==(const Key&, const Key&) = default;
        friend bool operator<(const Key& x, const Key& y) {
            if (x.a != y.a) return x.a < y.a;
            if (x.b != y.b) return x.b < y.b;
            return x.trigger < y.trigger;
        }
    };
    Key key() const { return {a->sequence, b->sequence, trigger}; }
};

class WorldState {
public:
    explicit WorldState(const CollisionLayers& layers);
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(CharacterJoint* joint);
    void Remove(CharacterJoint* joint);

    void SetGravity(const Vector3& gravity);
    Vector3 gravity() const;

    // One step: bring Bullet up to date with the scene, simulate, write dynamic poses back,
    // deliver the events.
    void Step(float step);
    // Forgets the touching pairs of the last step (the scene was unloaded).
    void ForgetContacts() { previous_.clear(); }
    // Steps without the shortcuts that leave play as it is (for tests that compare the two);
    // to be set before anything is built.
    void SetPlain(bool plain) { plain_ = plain; }
    // Every number the step leaves in Bullet that play depends on, as raw bits: the objects'
    // poses and bounds, the bodies' velocities, the compounds' children and the contacts.
    std::vector<uint32_t> StateBits() const;

    std::vector<Collider*> colliders() const;
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                       QueryTriggerInteraction triggers) const;

private:
    // Bringing Bullet up to date, in this order.
    void DropRemoved();
    void DropRemovedJoints();
    void DropRemovedColliders();
    void DropRemovedBodies();
    void ResolveAttachments();
    void ResolveJoints();
    void RebuildBodies();
    void BuildOwnProxies();
    void SyncJoints();
    void SyncPoses();
    void ApplyBodyCommands(float step);

    // Pieces of the above.
    void Resolve(ColliderSlot& slot);
    bool ChainIntact(const ColliderSlot& slot) const;
    void RebuildBody(BodySlot& body);
    void BuildCompound(BodySlot& body, Proxy& proxy, bool triggers, const btTransform& toBody);
    void ConfigureMotion(BodySlot& body);
    void BuildOwnProxy(ColliderSlot& slot);
    void CheckValues(ColliderSlot& slot);
    void InsertProxy(Proxy& proxy, bool dynamic);
    void RemoveProxy(Proxy& proxy);
    void RemoveConstraintsOf(const BodySlot& body);
    void BuildConstraint(JointSlot& slot);
    void ApplyLimits(JointSlot& slot);
    void ApplyFrames(JointSlot& slot);
    bool BodyNeedsWorld(const BodySlot& body) const;
    void BuildSensors(BodySlot& body, const btTransform& toBody);
    void PlaceOwnProxy(ColliderSlot& slot);
    // `moved`: the body's transform is not where it was last placed from or written to.
    void PlaceBody(BodySlot& body, bool moved);
    // `bodyPose`: the body's pose when the caller has worked it out already, else null.
    bool PlaceChildren(BodySlot& body, Proxy& compound, bool bodyMoved, const btTransform* bodyPose);
    const btTransform& InversePoseOf(BodySlot& body, const btTransform* bodyPose);
    void SetAwake(Proxy& proxy, bool awake);

    // After the step.
    void WriteBack();
    std::vector<Touch> GatherTouches() const;
    void Deliver(std::vector<Touch>& touches);

    const CollisionLayers& layers_;
    uint32_t layersRevision_ = 0;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderSlot>> colliders_;
    std::vector<std::unique_ptr<BodySlot>> bodies_;
    std::vector<std::unique_ptr<JointSlot>> joints_;
    std::unordered_map<const Collider*, ColliderSlot*> colliderSlots_;
    std::unordered_map<const Rigidbody*, BodySlot*> bodySlots_;
    std::unordered_map<const CharacterJoint*, JointSlot*> jointSlots_;
    bool collidersRemoved_ = false;
    bool bodiesChanged_ = false;  // a body came or went: every collider looks for its body again
    bool jointsChanged_ = false;
    float step_ = 0;
    bool plain_ = false;
    // Bodies joined by a joint that keeps them from colliding, as (lower, higher) sequences, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> linked_;

    std::vector<Touch::Key> previous_;  // touching pairs after the last step, sorted
};

}  // namespace platform::physics_internal

// The world's state as raw bits, for tests that step one scene two ways and compare.
#include <cstring>

#include "platform/physics/internal/world_helpers.h"
#include "platform/physics/internal/world_state.h"

namespace platform::physics_internal {
namespace {

// Flattens values into 32-bit words appended to a vector it only borrows, so that vector must
// outlive it. Callers cast counts, enums and indices to uint32_t because a plain int converts
// equally well to uint32_t and float, and the call would be ambiguous.
class Bits {
public:
    explicit Bits(std::vector<uint32_t>& out) : out_(out) {}
    void Put(uint32_t value) { out_.push_back(value); }
    void Put(float value) {
        uint32_t bits = 0;
        // Copying the bit pattern makes later comparison exact: 0.0f and -0.0f give different
        // words (0x00000000 and 0x80000000), while a NaN matches a NaN with the same bits.
        std::memcpy(&bits, &value, sizeof bits);
        out_.push_back(bits);
    }
    void Put(const btVector3& v) {
        for (int i = 0; i < 3; ++i) Put(v[i]);
    }
    void Put(const btTransform& t) {
        for (int row = 0; row < 3; ++row) Put(t.getBasis()[row]);
        Put(t.getOrigin());
    }

private:
    std::vector<uint32_t>& out_;
};

void PutObject(Bits& bits, const btCollisionObject& object) {
    const Proxy& proxy = *ProxyOf(&object);
    bits.Put(static_cast<uint32_t>(proxy.kind));
    bits.Put(object.getWorldTransform());
    // The box stored in the broadphase, not one computed afresh, so a stale or enlarged box shows
    // up as a difference.
    bits.Put(object.getBroadphaseHandle()->m_aabbMin);
    bits.Put(object.getBroadphaseHandle()->m_aabbMax);
    // A sensor moves only with its body, and its speed and sleep are nobody's business.
    if (proxy.kind != ProxyKind::Sensor) {
        bits.Put(static_cast<uint32_t>(object.getActivationState()));
        // The cast relies on every object that is not a sensor being a btRigidBody; a new proxy
        // kind that breaks this needs its own branch.
        const btRigidBody& body = static_cast<const btRigidBody&>(object);
        bits.Put(body.getLinearVelocity());
        bits.Put(body.getAngularVelocity());
        bits.Put(body.getInterpolationWorldTransform());
    }
    if (const btCompoundShape* compound = proxy.compound) {
        for (int i = 0; i < compound->getNumChildShapes(); ++i) bits.Put(compound->getChildTransform(i));
        btVector3 low, high;
        // The identity transform gives the compound's bounds in its own space, apart from where
        // the body stands.
        compound->getAabb(btTransform::getIdentity(), low, high);
        bits.Put(low);
        bits.Put(high);
    }
}

void PutManifold(Bits& bits, const btPersistentManifold& manifold) {
    // Array indices stand in for the bodies because their addresses would differ between two
    // worlds holding the same scene.
    bits.Put(static_cast<uint32_t>(manifold.getBody0()->getWorldArrayIndex()));
    bits.Put(static_cast<uint32_t>(manifold.getBody1()->getWorldArrayIndex()));
    bits.Put(static_cast<uint32_t>(manifold.getNumContacts()));
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        bits.Put(point.m_positionWorldOnA);
        bits.Put(point.m_positionWorldOnB);
        bits.Put(point.m_normalWorldOnB);
        bits.Put(point.m_distance1);
        bits.Put(point.m_appliedImpulse);
        bits.Put(static_cast<uint32_t>(point.m_index0));
        bits.Put(static_cast<uint32_t>(point.m_index1));
        bits.Put(static_cast<uint32_t>(point.m_lifeTime));
    }
}

}  // namespace

std::vector<uint32_t> WorldState::StateBits() const {
    std::vector<uint32_t> out;
    Bits bits(out);
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // Each of the three lists is preceded by its length, and entries keep Bullet's own order, so
    // the same pairs or manifolds in another order count as a difference.
    bits.Put(static_cast<uint32_t>(objects.size()));
    for (int i = 0; i < objects.size(); ++i) PutObject(bits, *objects[i]);
    btOverlappingPairCache& pairs = *world_->getPairCache();
    bits.Put(static_cast<uint32_t>(pairs.getNumOverlappingPairs()));
    for (int i = 0; i < pairs.getNumOverlappingPairs(); ++i) {
        const btBroadphasePair& pair = pairs.getOverlappingPairArray()[i];
        bits.Put(static_cast<uint32_t>(pair.m_pProxy0->m_uniqueId));
        bits.Put(static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId));
    }
    bits.Put(static_cast<uint32_t>(dispatcher_->getNumManifolds()));
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        PutManifold(bits, *dispatcher_->getManifoldByIndexInternal(i));
    }
    return out;
}

}  // namespace platform::physics_internal

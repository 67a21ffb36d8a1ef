/*
 * Keeps a list of child bounds in step with the compound's children, so that the overall box can
 * be rebuilt from stored values after some children have moved.
 */
#include "platform/physics/internal/posed_compound.h"

namespace platform::physics_internal {

void PosedCompound::AddChild(const btTransform& pose, btCollisionShape* shape) {
    addChildShape(pose, shape);
    Bounds bounds;
    shape->getAabb(pose, bounds.low, bounds.high);
    // addChildShape appends too, so both lists share one index; a child added or removed by other
    // means would break that.
    kept_.push_back(bounds);
}

// The compound's overall box stays out of date until RecalculateFromKeptBounds runs, which is
// enough once after the last move.
void PosedCompound::MoveChild(int index, const btTransform& pose) {
    btCompoundShapeChild& child = m_children[index];
    child.m_transform = pose;
    Bounds& bounds = kept_[index];
    child.m_childShape->getAabb(pose, bounds.low, bounds.high);
    if (m_dynamicAabbTree) {
        ATTRIBUTE_ALIGNED16(btDbvtVolume) volume = btDbvtVolume::FromMM(bounds.low, bounds.high);
        m_dynamicAabbTree->update(child.m_node, volume);
    }
}

void PosedCompound::RecalculateFromKeptBounds() {
    // Starts inside out so that the first child replaces every value.
    m_localAabbMin = btVector3(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
    m_localAabbMax = btVector3(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
    // Child by child and axis by axis as Bullet does, so ties between children resolve alike.
    for (int j = 0; j < kept_.size(); ++j) {
        const Bounds& bounds = kept_[j];
        for (int i = 0; i < 3; ++i) {
            if (m_localAabbMin[i] > bounds.low[i]) m_localAabbMin[i] = bounds.low[i];
            if (m_localAabbMax[i] < bounds.high[i]) m_localAabbMax[i] = bounds.high[i];
        }
    }
}

}  // namespace platform::physics_internal

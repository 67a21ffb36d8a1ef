#pragma once
// The compound shape of a body's colliders, which remembers the bounds of each child in the
// body's frame. Characters move a few children of their compound every step; with the bounds
// of the others kept, the bounds of the whole are worked out without asking every child
// shape again. The results are those of btCompoundShape's own updateChildTransform and
// recalculateLocalAabb, value for value.
#include <btBulletDynamicsCommon.h>

namespace platform::physics_internal {

class PosedCompound final : public btCompoundShape {
public:
    PosedCompound() : btCompoundShape(/*enableDynamicAabbTree=*/true) {}

    void AddChild(const btTransform& pose, btCollisionShape* shape);
    // updateChildTransform without the recalculation, keeping the child's new bounds.
    void MoveChild(int index, const btTransform& pose);
    // recalculateLocalAabb from the kept bounds of the children.
    void RecalculateFromKeptBounds();

private:
    struct Bounds {
        btVector3 low, high;
    };
    btAlignedObjectArray<Bounds> kept_;  // by child index
};

}  // namespace platform::physics_internal

#pragma once
// Keeping the walkable area an agent's radius from its edges, as Recast's rcErodeWalkableArea
// does and with the same result, but only where it can matter: next to the edges. Internal to
// the native navigation backend.
struct rcCompactHeightfield;

namespace platform::recast {

// Marks every walkable span nearer than `radius` voxels to an edge of the walkable area (a
// missing or unwalkable neighbour) unwalkable. False when out of memory.
bool ErodeWalkableArea(int radius, rcCompactHeightfield& compact);

}  // namespace platform::recast

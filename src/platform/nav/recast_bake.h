#pragma once
// Voxelises the bake's geometry with Recast and packs the result as one Detour tile. Internal
// to the native navigation backend.
#include <memory>
#include <string>

#include "platform/nav/nav_backend.h"

namespace platform::recast {

// Detour tile data, allocated by Detour; the deleter frees it unless a dtNavMesh took it over.
struct TileDataDeleter {
    void operator()(unsigned char* data) const;
};
using TileData = std::unique_ptr<unsigned char[], TileDataDeleter>;

struct BakedTile {
    TileData data;
    int size = 0;
};

bool BakeTile(const NavGeometry& geometry, const NavBakeSettings& settings, BakedTile& tile, NavBakeStats& stats,
              std::string& error);

}  // namespace platform::recast

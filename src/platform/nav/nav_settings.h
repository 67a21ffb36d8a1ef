#pragma once
// How a navigation surface is baked, and what came out of it.
#include <string>

namespace platform {

struct NavBakeSettings {
    float agentRadius = 0.5f;    // [Units: m] [Limits: > 0] the surface keeps this far from walls and obstacles
    float agentHeight = 1.2f;    // [Units: m] [Limits: > 0] less headroom than this is not walkable
    float agentClimb = 0.4f;     // [Units: m] [Limits: >= 0] steps up to this high are walked over
    float maxSlope = 45.0f;      // [Units: degrees] [Limits: 0 <= value < 90]
    float voxelSize = 0.25f;     // [Units: m] [Limits: > 0] horizontal resolution; height steps are half of it
    float minRegionArea = 2.0f;  // [Units: m^2] [Limits: >= 0] smaller islands are dropped
};

// Empty when the settings can be baked with; otherwise the first bad one by its field name. Both
// navigation backends refuse the same settings with the same words.
std::string SettingsProblem(const NavBakeSettings& settings);

struct NavBakeStats {
    int polygons = 0;
    int gridWidth = 0;   // [Units: voxels] along x
    int gridDepth = 0;   // [Units: voxels] along z
};

}  // namespace platform

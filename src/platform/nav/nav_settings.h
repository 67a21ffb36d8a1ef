#pragma once
// How a navigation surface is baked, and what came out of it.
#include <string>

namespace platform {

struct NavBakeSettings {
    float agentRadius = 0.5f;    // [Units: world units] [Limits: > 0] the surface keeps this far from walls and obstacles
    float agentHeight = 1.2f;    // [Units: world units] [Limits: > 0] less headroom than this is not walkable
    float agentClimb = 0.4f;     // [Units: world units] [Limits: >= 0] steps up to this high are walked over
    float maxSlope = 45.0f;      // [Units: degrees] [Limits: 0 <= value < 90]
    float voxelSize = 0.25f;     // [Units: world units] [Limits: > 0] horizontal resolution; height steps are half of it
    float minRegionArea = 2.0f;  // [Units: world units^2] [Limits: >= 0] smaller islands are dropped
};

// Empty when the settings can be baked with; otherwise the first bad one by its field name.
std::string SettingsProblem(const NavBakeSettings& settings);

// The bake's fixed choices.
namespace bake_constants {
// Spans keep this much of a voxel below a level surface, so a floor whose height is a whole
// number of voxels comes out at its true height rather than one voxel above it.
inline constexpr float kFloorSnapFraction = 0.01f;
// Beyond this the voxel grid would take hundreds of megabytes.
inline constexpr long long kMaxGridCells = 64ll * 1024 * 1024;
// Longer polygon edges are split, so that polygons stay short enough for paths over them to
// be planned well. Every split puts a corner on a region's outline, and Recast merges a
// region's triangles into polygons in a time that grows with the cube of its corners: at 12 m
// a course segment's outline had 50 to 70 and that merge took a fifth of the bake.
inline constexpr float kMaxEdgeLength = 24.0f;      // [Units: world units]
inline constexpr float kMaxEdgeError = 1.3f;        // [Units: voxels] contour simplification
inline constexpr float kDetailSampleVoxels = 6.0f;  // height detail sampled every this many voxels
}  // namespace bake_constants

struct NavBakeStats {
    int polygons = 0;
    int gridWidth = 0;   // [Units: voxels] along x
    int gridDepth = 0;   // [Units: voxels] along z
};

}  // namespace platform

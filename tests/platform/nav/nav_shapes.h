#pragma once
// Ground, obstacles and broken bakes that the navigation tests share.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_settings.h"

namespace test {

inline const platform::Vector3 kProbe(2, 4, 2);    // how far a query looks for the surface
inline const platform::Vector3 kOnSurface(0.01f);  // an agent is placed at a surface point found already

inline std::string Show(const platform::Vector3& v) { return platform::Concat("(", v.x, ", ", v.y, ", ", v.z, ")"); }

// A slab of ground whose top face is at `top`, like a course segment.
inline void AddSlab(platform::NavGeometry& geometry, const platform::Vector3& top, float width, float length,
                    float thickness = 1.0f) {
    geometry.AddBox(top - platform::Vector3(0, thickness * 0.5f, 0),
                    platform::Vector3(width * 0.5f, thickness * 0.5f, length * 0.5f));
}

// A box obstacle standing on the ground at `base`.
inline void AddStandingObstacle(platform::NavGeometry& geometry, const platform::Vector3& base,
                                const platform::Vector3& size) {
    geometry.AddObstacle(base + platform::Vector3(0, size.y * 0.5f, 0), size * 0.5f);
}

// Geometry that bakes: a slab and a strip of triangles beyond it, so boxes and triangles both
// have something to spoil.
inline platform::NavGeometry GoodBakeGeometry() {
    using platform::Vector3;
    platform::NavGeometry good;
    AddSlab(good, Vector3(0), 10, 10);
    good.AddTriangle(Vector3(-5, 0, 6), Vector3(-5, 0, 9), Vector3(5, 0, 6));
    good.AddTriangle(Vector3(-5, 0, 9), Vector3(5, 0, 9), Vector3(5, 0, 6));
    return good;
}

// One way to spoil the good geometry or the default settings, and what the refusal must say.
struct BadBakeCase {
    const char* what;
    std::function<void(platform::NavGeometry&, platform::NavBakeSettings&)> spoil;
    const char* message;
};

inline std::vector<BadBakeCase> BadBakeCases() {
    using platform::NavBakeSettings;
    using platform::NavGeometry;
    using platform::Vector3;
    return {
        {"no geometry", [](NavGeometry& g, NavBakeSettings&) { g = NavGeometry{}; }, "nothing to walk on"},
        {"index past the vertices", [](NavGeometry& g, NavBakeSettings&) { g.indices[4] = 99; },
         "triangle 1 uses vertex 99, but there are 6 vertices"},
        {"vertex not finite", [](NavGeometry& g, NavBakeSettings&) { g.vertices[3].y = NAN; },
         "vertex 3 is not a finite point"},
        {"broken triangle", [](NavGeometry& g, NavBakeSettings&) { g.indices.pop_back(); },
         "not a whole number of triangles"},
        {"box not finite", [](NavGeometry& g, NavBakeSettings&) { g.solids[0].rotation.w = NAN; },
         "box 0 has a centre"},
        {"obstacle inside out", [](NavGeometry& g, NavBakeSettings&) { g.AddObstacle(Vector3(0), Vector3(1, -1, 1)); },
         "obstacle 0 has negative half extents"},
        {"zero radius", [](NavGeometry&, NavBakeSettings& s) { s.agentRadius = 0; }, "agentRadius 0 must be above 0"},
        {"vertical slope", [](NavGeometry&, NavBakeSettings& s) { s.maxSlope = 90; }, "maxSlope 90"},
        {"voxels of nothing", [](NavGeometry&, NavBakeSettings& s) { s.voxelSize = -1; }, "voxelSize -1"},
        {"radius of too many voxels", [](NavGeometry&, NavBakeSettings& s) { s.voxelSize = 0.001f; },
         "agentRadius 0.5 is 255 voxels or more"},
        {"floor narrower than the agent", [](NavGeometry&, NavBakeSettings& s) { s.agentRadius = 6; },
         "nothing is walkable for an agent 6 m in radius"},
        {"only a ramp steeper than the slope",
         [](NavGeometry& g, NavBakeSettings&) {
             g = NavGeometry{};
             g.AddTriangle(Vector3(0, 0, 0), Vector3(0, 0, 4), Vector3(4, 8, 0));
             g.AddTriangle(Vector3(0, 0, 4), Vector3(4, 8, 4), Vector3(4, 8, 0));
         },
         "nothing is walkable"},
        {"a grid too large",
         [](NavGeometry& g, NavBakeSettings& s) {
             s.voxelSize = 0.05f;
             AddSlab(g, Vector3(0, 0, 300), 500, 500);
         },
         "voxels of 0.05 m, more than a bake can hold"},
    };
}

}  // namespace test

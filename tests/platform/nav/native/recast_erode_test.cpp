// The bake's own erosion by the agent radius against Recast's: the same spans must come out
// unwalkable on grids with holes, steps, storeys, narrow strips and spans already unwalkable.
#include <gtest/gtest.h>

#include <Recast.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/nav/recast_erode.h"

namespace {

// Both limits count height voxels, the unit of a span's low and high.
constexpr int kClimb = 2;
constexpr int kHeadroom = 4;

// A solid column of one grid cell, from low up to high; its top is what can be walked on.
struct Span {
    int x, z, low, high;
};

struct Scene {
    std::string name;
    int width, depth;
    std::vector<Span> spans;
    // Walkable spans made unwalkable before the erosion, every n-th one (0: none).
    int unwalkableEvery = 0;
};

struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
using Compact = std::unique_ptr<rcCompactHeightfield, CompactDeleter>;

// Turns a scene into the compact heightfield that erosion works on. It gives the same result each
// time for the same scene, so two calls yield twins that can be eroded separately.
Compact Build(const Scene& scene) {
    rcContext context(false);
    rcHeightfield* field = rcAllocHeightfield();
    const float low[3] = {0, 0, 0};
    const float high[3] = {static_cast<float>(scene.width), 100, static_cast<float>(scene.depth)};
    EXPECT_TRUE(rcCreateHeightfield(&context, *field, scene.width, scene.depth, low, high, 1, 0.5f));
    for (const Span& s : scene.spans) {
        EXPECT_TRUE(rcAddSpan(&context, *field, s.x, s.z, static_cast<unsigned short>(s.low),
                              static_cast<unsigned short>(s.high), RC_WALKABLE_AREA, kClimb));
    }
    Compact compact(rcAllocCompactHeightfield());
    EXPECT_TRUE(rcBuildCompactHeightfield(&context, kHeadroom, kClimb, *field, *compact));
    // The compact field holds its own copy of the spans, so the source can go.
    rcFreeHeightField(field);
    if (scene.unwalkableEvery > 0) {
        // Counts compact spans, not scene spans, and starts with span 0.
        for (int i = 0; i < compact->spanCount; i += scene.unwalkableEvery) compact->areas[i] = RC_NULL_AREA;
    }
    return compact;
}

// The far edges x1 and z1 are excluded.
void Fill(Scene& scene, int x0, int z0, int x1, int z1, int low, int high) {
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x) scene.spans.push_back({x, z, low, high});
    }
}

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    Scene holes{"floor with holes", 60, 80, {}};
    Fill(holes, 0, 0, 60, 80, 0, 4);
    // Cuts holes 3 cells wide and 9 deep out of blocks of 7 by 9, such as x 0 to 2, z 0 to 8.
    holes.spans.erase(std::remove_if(holes.spans.begin(), holes.spans.end(),
                                     [](const Span& s) { return (s.x / 7 + s.z / 9) % 5 == 0 && s.x % 7 < 3; }),
                      holes.spans.end());
    scenes.push_back(holes);

    Scene steps{"steps within and beyond the climb", 50, 50, {}};
    // Tops by x: 4, 5, 6 from 0, 6, 12, within the climb; then 13 at 18, 16 at 24 and 19 at 30,
    // beyond it; then down to 10 at 36.
    for (int x = 0; x < 50; ++x) Fill(steps, x, 0, x + 1, 50, 0, 4 + (x / 6) * ((x / 18) % 2 ? 3 : 1));
    scenes.push_back(steps);

    Scene storeys{"two storeys and a ramp between", 40, 40, {}};
    Fill(storeys, 0, 0, 40, 40, 0, 4);
    Fill(storeys, 10, 10, 30, 30, 20, 22);
    // Rises one voxel per cell, from 4 to 23, so each step is within the climb.
    for (int z = 5; z < 25; ++z) Fill(storeys, 32, z, 36, z + 1, 0, 4 + z - 5);
    scenes.push_back(storeys);

    Scene strips{"strips one to six wide", 70, 30, {}};
    // x advances by the old w before w grows, leaving gaps of 3 cells: strips start at 1, 5, 10,
    // 16, 23 and 31.
    for (int w = 1, x = 1; w <= 6; x += w + 3, ++w) Fill(strips, x, 2, x + w, 28, 0, 4);
    scenes.push_back(strips);

    Scene random{"random boxes", 64, 64, {}};
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> at(0, 56), size(1, 12), height(0, 30);
    for (int i = 0; i < 40; ++i) {
        const int x = at(generator), z = at(generator), top = 4 + height(generator);
        // A corner at 56 plus a size of 12 would reach 68, hence the cut at the grid's edge.
        Fill(random, x, z, std::min(64, x + size(generator)), std::min(64, z + size(generator)), top - 4, top);
    }
    scenes.push_back(random);

    Scene marked = holes;
    marked.name = "floor with spans already unwalkable";
    marked.unwalkableEvery = 37;
    scenes.push_back(marked);
    return scenes;
}

TEST(RecastErode, MarksTheSameSpansAsRecast) {
    rcContext context(false);
    for (const Scene& scene : Scenes()) {
        for (const int radius : {0, 1, 2, 3, 5, 9}) {
            Compact expected = Build(scene);
            // Erosion writes into the areas in place, so each side needs its own field.
            Compact actual = Build(scene);
            ASSERT_TRUE(rcErodeWalkableArea(&context, radius, *expected));
            ASSERT_TRUE(platform::recast::ErodeWalkableArea(radius, *actual));
            // The loop below indexes both fields by one count.
            ASSERT_EQ(expected->spanCount, actual->spanCount);
            int differing = 0, eroded = 0;
            for (int i = 0; i < expected->spanCount; ++i) {
                differing += expected->areas[i] != actual->areas[i];
                eroded += expected->areas[i] == RC_NULL_AREA;
            }
            EXPECT_EQ(differing, 0) << scene.name << ", radius " << radius;
            if (radius > 0) {
                // Without this, two erosions that both did nothing would agree and pass.
                EXPECT_GT(eroded, 0) << scene.name << ", radius " << radius << " erodes nothing";
            }
        }
    }
}

}  // namespace

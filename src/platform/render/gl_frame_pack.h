#pragma once
// A frame's draws packed on the CPU, ready to upload: the small meshes merged into one batch
// already in world space, the larger ones as instance data grouped by mesh, see-through ones
// sorted far to near, and the shadows, world text and particles as quads. No GL calls here.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

namespace platform {

constexpr int kInstanceFloats = 24;  // model matrix, colour, flags (lit, fog, surface) and padding

struct BatchVertex {
    Vector3 position;
    Vector3 normal;
    uint8_t color[4];
    uint8_t flags[4];  // lit, fog, surface
};

enum EffectMode : int { kFlat = 0, kDisc = 1, kSoftDisc = 2, kGlyph = 3, kGlyphOutline = 4, kSoftBox = 5 };

struct EffectVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
    float mode;
    Vector2 edge;  // a soft rectangle's half size in uv units; uv runs from -edge to edge
};

// Consecutive instances of one mesh in the instance data.
struct InstanceRun {
    int mesh, first, count;
};

struct FramePack {
    // The batch: vertices, and their triangles in three runs, one per program: plain, grounds,
    // special surfaces (gems, checkers).
    std::vector<BatchVertex> batchVertices;
    std::vector<uint32_t> batchIndices;
    size_t plainIndexCount = 0, groundIndexCount = 0;

    std::vector<float> instances;                   // kInstanceFloats each
    std::vector<std::pair<int, int>> opaqueRanges;  // per mesh id: first instance, count
    // Rim-lit meshes (the runner), drawn after everything else that is opaque.
    std::vector<InstanceRun> rimRuns;
    // Large meshes with a special surface, drawn instanced with the special program.
    std::vector<InstanceRun> specialRuns;
    std::vector<InstanceRun> transparentRuns;  // far to near from the first camera

    // The shadows' quads first, then the world text's and the particles'.
    std::vector<EffectVertex> effects;
    int shadowVertexCount = 0;

    // Packs the frame for a renderer that knows meshCount meshes (ids below it).
    void Pack(const DrawList& frame, size_t meshCount);

    size_t specialIndexFirst() const { return plainIndexCount + groundIndexCount; }
    size_t specialIndexCount() const { return batchIndices.size() - specialIndexFirst(); }

private:
    void AppendInstance(const MeshInstance& instance);
    void AppendToBatch(const MeshInstance& instance, std::vector<uint32_t>& indices);
    void AppendRuns(std::vector<const MeshInstance*>& list, std::vector<InstanceRun>& runs, int& next);
    void PackEffects(const DrawList& frame);

    // Scratch, kept between frames for its capacity.
    std::vector<uint32_t> groundIndices_, specialIndices_;
    std::vector<const MeshInstance*> rim_, special_;
    std::vector<std::vector<const MeshInstance*>> byMesh_;
    std::vector<std::pair<float, const MeshInstance*>> transparent_;
};

}  // namespace platform

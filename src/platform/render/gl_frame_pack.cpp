#include "platform/render/gl_frame_pack.h"

#include <algorithm>

namespace platform {
namespace {

// Meshes this small are merged on the CPU into one draw rather than instanced: a software
// rasteriser (and many phone drivers) pays a fixed cost per instance that dwarfs a few dozen
// vertices, while transforming them here costs far less.
constexpr size_t kBatchVertexLimit = 64;

// How far a block's shadow takes to fade out at its rim. [Units: world units]
constexpr float kShadowSoftness = 1.2f;

bool IsSpecial(Surface surface) { return surface == Surface::Gem || surface == Surface::Checker; }

// The surface kind as the shader reads it from either path: a byte scaled to 0..1.
float SurfaceFlag(Surface surface) { return static_cast<float>(surface) / 255.0f; }

uint8_t Unorm(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Quad(std::vector<EffectVertex>& out, const Vector3& corner, const Vector3& right, const Vector3& up, Vector2 uvMin,
          Vector2 uvMax, const Color& color, float mode, Vector2 edge = {0, 0}) {
    const EffectVertex a{corner, uvMin, color, mode, edge};
    const EffectVertex b{corner + right, {uvMax.x, uvMin.y}, color, mode, edge};
    const EffectVertex c{corner + right + up, uvMax, color, mode, edge};
    const EffectVertex d{corner + up, {uvMin.x, uvMax.y}, color, mode, edge};
    out.insert(out.end(), {a, b, c, a, c, d});
}

void PackShadows(const DrawList& frame, std::vector<EffectVertex>& effects) {
    for (const ShadowBlob& blob : frame.shadows) {
        const Color shade(0.05f, 0.06f, 0.12f, blob.alpha);
        const Vector3 corner = blob.center - blob.across - blob.along;
        if (!blob.box) {
            Quad(effects, corner, blob.across * 2.0f, blob.along * 2.0f, {0, 0}, {1, 1}, shade, kDisc);
            continue;
        }
        // In units of the softness, so the rim fades over the same distance on any size of block.
        const Vector2 edge(glm::length(blob.across) / kShadowSoftness, glm::length(blob.along) / kShadowSoftness);
        Quad(effects, corner, blob.across * 2.0f, blob.along * 2.0f, -edge, edge, shade, kSoftBox, edge);
    }
}

void PackOverlays(const DrawList& frame, std::vector<EffectVertex>& effects) {
    // Light letters get a dark rim first, so a white "x2" reads on a pale tile.
    for (const WorldGlyph& g : frame.glyphs) {
        if (0.299f * g.color.r + 0.587f * g.color.g + 0.114f * g.color.b <= 0.5f) continue;
        Quad(effects, g.origin, g.right, g.up, g.uvMin, g.uvMax, Color(0.12f, 0.13f, 0.22f, 0.6f * g.color.a), kGlyphOutline);
    }
    for (const WorldGlyph& g : frame.glyphs) Quad(effects, g.origin, g.right, g.up, g.uvMin, g.uvMax, g.color, kGlyph);
    for (const WorldQuad& q : frame.particles) {
        Quad(effects, q.center - q.right - q.up, q.right * 2.0f, q.up * 2.0f, {0, 0}, {1, 1}, q.color,
             q.round ? kSoftDisc : kFlat);
    }
}

}  // namespace

// Opaque instances: small meshes merged into one batch, larger ones grouped by mesh for one
// instanced call each; see-through ones sorted far to near from the first camera and drawn in
// runs of the same mesh.
void FramePack::Pack(const DrawList& frame, size_t meshCount) {
    instances.clear();
    batchVertices.clear();
    batchIndices.clear();
    specialIndices_.clear();
    groundIndices_.clear();
    opaqueRanges.assign(meshCount, {0, 0});
    transparentRuns.clear();
    rimRuns.clear();
    rim_.clear();
    specialRuns.clear();
    special_.clear();
    byMesh_.resize(meshCount);
    for (auto& list : byMesh_) list.clear();
    transparent_.clear();
    const CameraView* eye = frame.cameras.empty() ? nullptr : &frame.cameras.front();
    for (const MeshInstance& instance : frame.instances) {
        if (!instance.mesh) continue;
        if (instance.color.a < 0.999f) {
            const float depth = eye ? glm::dot(Vector3(instance.world[3]) - eye->position, eye->forward) : 0;
            transparent_.emplace_back(depth, &instance);
        } else if (instance.surface == Surface::Rim) {
            rim_.push_back(&instance);
        } else if (instance.mesh->positions.size() <= kBatchVertexLimit) {
            AppendToBatch(instance, IsSpecial(instance.surface)              ? specialIndices_
                                    : instance.surface == Surface::Ground ? groundIndices_
                                                                          : batchIndices);
        } else if (IsSpecial(instance.surface)) {
            special_.push_back(&instance);
        } else {
            byMesh_[static_cast<size_t>(instance.mesh->id)].push_back(&instance);
        }
    }
    int next = 0;
    for (size_t id = 0; id < byMesh_.size(); ++id) {
        opaqueRanges[id] = {next, static_cast<int>(byMesh_[id].size())};
        for (const MeshInstance* instance : byMesh_[id]) AppendInstance(*instance);
        next += static_cast<int>(byMesh_[id].size());
    }
    AppendRuns(rim_, rimRuns, next);
    AppendRuns(special_, specialRuns, next);
    plainIndexCount = batchIndices.size();
    groundIndexCount = groundIndices_.size();
    batchIndices.insert(batchIndices.end(), groundIndices_.begin(), groundIndices_.end());
    batchIndices.insert(batchIndices.end(), specialIndices_.begin(), specialIndices_.end());
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, instance] : transparent_) {
        if (transparentRuns.empty() || transparentRuns.back().mesh != instance->mesh->id) {
            transparentRuns.push_back({instance->mesh->id, next, 0});
        }
        ++transparentRuns.back().count;
        AppendInstance(*instance);
        ++next;
    }
    PackEffects(frame);
}

void FramePack::PackEffects(const DrawList& frame) {
    effects.clear();
    PackShadows(frame, effects);
    shadowVertexCount = static_cast<int>(effects.size());
    PackOverlays(frame, effects);
}

// The instances grouped by mesh, each group one run of consecutive instances.
void FramePack::AppendRuns(std::vector<const MeshInstance*>& list, std::vector<InstanceRun>& runs, int& next) {
    std::stable_sort(list.begin(), list.end(), [](const MeshInstance* a, const MeshInstance* b) { return a->mesh->id < b->mesh->id; });
    for (const MeshInstance* instance : list) {
        if (runs.empty() || runs.back().mesh != instance->mesh->id) runs.push_back({instance->mesh->id, next, 0});
        ++runs.back().count;
        AppendInstance(*instance);
        ++next;
    }
}

void FramePack::AppendInstance(const MeshInstance& instance) {
    const float* m = &instance.world[0][0];
    instances.insert(instances.end(), m, m + 16);
    const Color& c = instance.color;
    instances.insert(instances.end(), {c.r, c.g, c.b, c.a, instance.lit ? 1.0f : 0.0f, instance.fog,
                                       SurfaceFlag(instance.surface), 0});
}

// The instance's vertices in world space; normals go through the inverse transpose of the
// model matrix, which for rotation times scale is the matrix divided by its squared scales.
void FramePack::AppendToBatch(const MeshInstance& instance, std::vector<uint32_t>& indices) {
    const Mesh& m = *instance.mesh;
    const Matrix4& world = instance.world;
    const glm::mat3 axes(world);
    const Vector3 squared(glm::dot(axes[0], axes[0]), glm::dot(axes[1], axes[1]), glm::dot(axes[2], axes[2]));
    const Vector3 inverseSquared = 1.0f / glm::max(squared, Vector3(1e-8f));
    const auto base = static_cast<uint32_t>(batchVertices.size());
    BatchVertex v;
    v.color[0] = Unorm(instance.color.r);
    v.color[1] = Unorm(instance.color.g);
    v.color[2] = Unorm(instance.color.b);
    v.color[3] = 255;
    v.flags[0] = instance.lit ? 255 : 0;
    v.flags[1] = Unorm(instance.fog);
    v.flags[2] = static_cast<uint8_t>(instance.surface);
    v.flags[3] = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        v.position = Vector3(world * Vector4(m.positions[i], 1));
        v.normal = axes * (m.normals[i] * inverseSquared);
        batchVertices.push_back(v);
    }
    for (const uint16_t index : m.indices) indices.push_back(base + index);
}

}  // namespace platform

#pragma once
// The GL objects the renderer draws from: each primitive mesh's vertex array, the streams a
// frame's pack goes into (instances, batch, effects, UI), the font and sprite atlases, and the
// depth texture; and the two draw calls every pass is made of.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/gl.h"
#include "platform/render/gl_frame_pack.h"

namespace platform {

struct RenderStats;

constexpr GLuint kFontUnit = 0, kSpriteUnit = 1, kDepthUnit = 2;

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

struct GpuBuffers {
    std::vector<GpuMesh> meshes;  // by mesh id
    GLuint instanceBuffer = 0;
    GLuint batchVao = 0, batchVertices = 0, batchIndices = 0;
    GLuint effectVao = 0, effectBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    GLuint fontTexture = 0, spriteTexture = 0;
    GLuint depthFramebuffer = 0, depthTexture = 0;
    int depthWidth = 0, depthHeight = 0;
    RenderStats* stats = nullptr;  // where the draw calls are counted, this frame

    GpuBuffers() = default;
    ~GpuBuffers();
    GpuBuffers(const GpuBuffers&) = delete;
    GpuBuffers& operator=(const GpuBuffers&) = delete;

    // Makes every object and uploads the meshes and the sprite atlas.
    void Create();
    // The font atlas, when it changed since the last upload.
    void UploadFont();
    // The pack's instances and batch (its effects go up with the effects pass).
    void UploadPack(const FramePack& pack);
    void UploadEffects(const std::vector<EffectVertex>& effects);
    void UploadUi(const std::vector<UiVertex>& ui);
    // A depth texture of the screen's size, bound to depthFramebuffer.
    void EnsureDepthTarget(int width, int height);

    // count instances of the mesh from the first; nothing when count is 0.
    void DrawMeshRange(int meshId, int first, int count);
    void DrawRuns(const std::vector<InstanceRun>& runs);
    // count indices of the batch from the first; nothing when count is 0.
    void DrawBatchRange(size_t first, size_t count);
    // One more draw call in this frame's stats, for a pass that draws its own.
    void CountDrawCall();

private:
    void UploadMeshes();
    // The font atlas's version last uploaded; none before the first frame, whose texts are
    // still being prepared while the renderer is built: one upload of the atlas, not two.
    std::optional<uint64_t> fontVersion_;
};

}  // namespace platform

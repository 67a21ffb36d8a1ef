// The depth pass: the opaque scene's depth alone, into a texture the soft particles read.
#include "platform/render/gl_passes.h"

namespace platform {
namespace {

void DrawOpaqueInstances(GpuBuffers& gpu, const FramePack& pack) {
    for (size_t id = 0; id < pack.opaqueRanges.size(); ++id) {
        gpu.DrawMeshRange(static_cast<int>(id), pack.opaqueRanges[id].first, pack.opaqueRanges[id].second);
    }
}

}  // namespace

// Fills the texture that later depth reads sample. Depth testing and depth writes must already be
// on, as neither is set here: glClear and the draws both obey the depth mask. See-through runs are
// left out, so they leave no depth behind.
void DepthPass(const PassContext& pass, const CameraView& camera, GLint target) {
    GpuBuffers& gpu = pass.gpu;
    const FramePack& pack = pass.pack;
    const RendererPrograms& programs = pass.programs;
    gpu.EnsureDepthTarget(static_cast<int>(pass.screen.x), static_cast<int>(pass.screen.y));
    // Needed even after EnsureDepthTarget, which returns without binding when the size is
    // unchanged.
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.depthFramebuffer);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(programs.depth.id);
    BindCamera(programs.depth, camera);
    DrawOpaqueInstances(gpu, pack);
    gpu.DrawRuns(pack.rimRuns);
    gpu.DrawRuns(pack.specialRuns);
    glUseProgram(programs.batchDepth.id);
    BindCamera(programs.batchDepth, camera);
    // One program serves the three index ranges, since the surface kind that separates them in
    // colour makes no difference to depth.
    gpu.DrawBatchRange(0, pack.plainIndexCount);
    gpu.DrawBatchRange(pack.plainIndexCount, pack.groundIndexCount);
    gpu.DrawBatchRange(pack.specialIndexFirst(), pack.specialIndexCount());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

}  // namespace platform

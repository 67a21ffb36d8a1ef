// The passes that draw meshes in colour: the clear, the opaque scene, the rim-lit runner, the
// floor behind them all and the see-through meshes.
#include "platform/render/gl_passes.h"

namespace platform {
namespace {

void UseSceneProgram(const Program& program, const PassContext& pass, const CameraView& camera) {
    glUseProgram(program.id);
    BindCamera(program, camera);
    BindLighting(program, pass.frame);
}

}  // namespace

void ClearPass(const CameraView& camera, bool first) {
    glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
    glClear(first ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void OpaquePass(const PassContext& pass, const CameraView& camera) {
    const RendererPrograms& programs = pass.programs;
    const FramePack& pack = pass.pack;
    GpuBuffers& gpu = pass.gpu;
    UseSceneProgram(programs.mesh, pass, camera);
    for (size_t id = 0; id < pack.opaqueRanges.size(); ++id) {
        gpu.DrawMeshRange(static_cast<int>(id), pack.opaqueRanges[id].first, pack.opaqueRanges[id].second);
    }
    UseSceneProgram(programs.batch, pass, camera);
    gpu.DrawBatchRange(0, pack.plainIndexCount);
    UseSceneProgram(programs.batchGround, pass, camera);
    gpu.DrawBatchRange(pack.plainIndexCount, pack.groundIndexCount);
    UseSceneProgram(programs.batchSpecial, pass, camera);
    gpu.DrawBatchRange(pack.specialIndexFirst(), pack.specialIndexCount());
    UseSceneProgram(programs.meshSpecial, pass, camera);
    gpu.DrawRuns(pack.specialRuns);
}

// Drawn after the rest, his own parts never count as covering him. With an outline, first a
// hull of his parts pushed out along their normals, in its colour, over everything: what
// stays of it around him is the outline, on the scene and on whatever covers him alike.
void RimPass(const PassContext& pass, const CameraView& camera) {
    if (pass.pack.rimRuns.empty()) return;
    const Program& program = pass.programs.meshSpecial;
    UseSceneProgram(program, pass, camera);
    const LightingState& look = pass.frame.lighting;
    if (look.rimOutlineWidth > 0) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUniform1f(program.inflate, look.rimOutlineWidth);
        glUniform3f(program.outline, look.rimOutlineColor.r, look.rimOutlineColor.g, look.rimOutlineColor.b);
        glUniform1f(program.silhouette, 2);
        pass.gpu.DrawRuns(pass.pack.rimRuns);
        glUniform1f(program.inflate, 0);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(program.silhouette, 1);
    pass.gpu.DrawRuns(pass.pack.rimRuns);
    glUniform1f(program.silhouette, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    pass.gpu.DrawRuns(pass.pack.rimRuns);
}

void BackdropPass(const PassContext& pass, const CameraView& camera) {
    if (!pass.frame.lighting.floor) return;
    UseSceneProgram(pass.programs.backdrop, pass, camera);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // its triangle winds the other way from the world's faces
    glBindVertexArray(pass.gpu.fullScreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pass.gpu.CountDrawCall();
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void TransparentPass(const PassContext& pass, const CameraView& camera) {
    if (pass.pack.transparentRuns.empty()) return;
    UseSceneProgram(pass.programs.mesh, pass, camera);
    glEnable(GL_CULL_FACE);
    pass.gpu.DrawRuns(pass.pack.transparentRuns);
    glDisable(GL_CULL_FACE);
}

}  // namespace platform

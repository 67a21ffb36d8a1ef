// The blended passes of quads: contact shadows under the scene's see-through meshes, world
// text and particles over them.
#include "platform/render/gl_passes.h"

namespace platform {
namespace {

// Draws a slice of the effect vertices that BeginBlendedPasses uploaded. With haveDepth false the
// shader is told through hasDepth, because the depth unit may then hold no texture of this frame.
void DrawEffects(const PassContext& pass, const CameraView& camera, bool haveDepth, int first, int count) {
    if (count <= 0) return;
    const Program& effect = pass.programs.effect;
    glUseProgram(effect.id);
    BindCamera(effect, camera);
    BindLighting(effect, pass.frame);
    glUniform2f(effect.screen, pass.screen.x, pass.screen.y);
    glUniform2f(effect.clip, camera.nearClip, camera.farClip);
    glUniform1f(effect.hasDepth, haveDepth ? 1.0f : 0.0f);
    glUniform1i(effect.font, static_cast<GLint>(kFontUnit));
    glUniform1i(effect.sceneDepth, static_cast<GLint>(kDepthUnit));
    glBindVertexArray(pass.gpu.effectVao);
    glDrawArrays(GL_TRIANGLES, first, count);
    pass.gpu.CountDrawCall();
}

}  // namespace

// Must run before ShadowPass and OverlayPass: it sets the blending both rely on and uploads the
// one vertex buffer they share.
void BeginBlendedPasses(const PassContext& pass, bool haveDepth) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (haveDepth) {
        glActiveTexture(GL_TEXTURE0 + kDepthUnit);
        glBindTexture(GL_TEXTURE_2D, pass.gpu.depthTexture);
    }
    pass.gpu.UploadEffects(pass.pack.effects);
}

// Depth writes must come back on, or the next glClear of the depth buffer would do nothing.
void EndBlendedPasses() { glDepthMask(GL_TRUE); }

void ShadowPass(const PassContext& pass, const CameraView& camera, bool haveDepth) {
    DrawEffects(pass, camera, haveDepth, 0, pass.pack.shadowVertexCount);
}

void OverlayPass(const PassContext& pass, const CameraView& camera, bool haveDepth) {
    // Each quad is six vertices, so two shadows give 12: with 30 vertices in all, the shadows draw
    // 0 to 11 and this pass draws 18 from 12.
    const int first = pass.pack.shadowVertexCount;
    DrawEffects(pass, camera, haveDepth, first, static_cast<int>(pass.pack.effects.size()) - first);
}

}  // namespace platform

// The post-process antialiasing pass: the 3D picture through the edge-smoothing shader.
#include "platform/render/gl_passes.h"

namespace platform {

void SmoothEdgesPass(const PassContext& pass) {
    const Program& program = pass.programs.smoothEdges;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(program.id);
    glUniform1i(program.picture, static_cast<GLint>(kPictureUnit));
    glUniform2f(program.texel, 1.0f / pass.screen.x, 1.0f / pass.screen.y);
    glBindVertexArray(pass.gpu.fullScreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pass.gpu.CountDrawCall();
}

}  // namespace platform

// The UI pass: the canvas's triangles in screen pixels, over every camera.
#include "platform/render/gl_passes.h"

namespace platform {

void UiPass(const PassContext& pass) {
    const std::vector<UiVertex>& ui = pass.frame.ui;
    // An empty canvas leaves the GL state untouched and counts no draw call.
    if (ui.empty()) return;
    const Program& program = pass.programs.ui;
    // With no depth test, later triangles in the list paint over earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.id);
    glUniform2f(program.screen, pass.screen.x, pass.screen.y);
    glUniform1i(program.font, static_cast<GLint>(kFontUnit));
    glUniform1i(program.sprites, static_cast<GLint>(kSpriteUnit));
    // The upload must come before the draw, which binds no vertex array of its own.
    pass.gpu.UploadUi(ui);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.size()));
    pass.gpu.CountDrawCall();
}

}  // namespace platform

#include "platform/render/gl_renderer.h"

#include "platform/render/gl_antialias.h"
#include "platform/render/gl_frame_pack.h"
#include "platform/render/gl_gpu_buffers.h"
#include "platform/render/gl_passes.h"
#include "platform/render/gl_renderer_programs.h"

namespace platform {

struct GlRenderer::Impl {
    RendererPrograms programs;
    GpuBuffers gpu;
    FramePack pack;
    SceneFramebuffer scene;
    Antialiasing antialiasing = Antialiasing::Multisample;

    void DrawCamera(const PassContext& pass, const CameraView& camera, bool first, GLint target);
};

// One camera's passes, in order.
void GlRenderer::Impl::DrawCamera(const PassContext& pass, const CameraView& camera, bool first, GLint target) {
    // 1. The opaque scene's depth into a texture, when the camera asks for one (soft particles).
    const bool haveDepth = camera.wantsDepthTexture && programs.EnsureDepth();
    if (haveDepth) DepthPass(pass, camera, target);
    // 2. Clear: colour on the first camera, depth on every one.
    ClearPass(camera, first);
    // 3. Opaque meshes, instanced and batched.
    OpaquePass(pass, camera);
    // 4. The rim-lit runner, last of the opaque: seen through whatever covers him.
    RimPass(pass, camera);
    // 5. The floor below the world, wherever nothing opaque is.
    BackdropPass(pass, camera);
    // 6. Blended, depth tested but not written: shadows, see-through meshes, text and particles.
    BeginBlendedPasses(pass, haveDepth);
    ShadowPass(pass, camera, haveDepth);
    TransparentPass(pass, camera);
    OverlayPass(pass, camera, haveDepth);
    EndBlendedPasses();
}

std::unique_ptr<GlRenderer> GlRenderer::Create(GlslDialect dialect, std::string& error) {
    return Setup(dialect, false).Finish(error);
}

GlRenderer::Setup::Setup(GlslDialect dialect, bool pollable) : impl_(std::make_unique<Impl>()) {
    impl_->programs.Start(dialect, pollable);
    // Sent to the driver now, not with the next batch of calls: it compiles while the caller
    // does other things.
    glFlush();
}

GlRenderer::Setup::~Setup() = default;

bool GlRenderer::Setup::Ready() const { return impl_->programs.Ready(); }

std::unique_ptr<GlRenderer> GlRenderer::Setup::Finish(std::string& error) {
    if (!impl_->programs.Finish(error)) return nullptr;
    impl_->gpu.Create();
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl_)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because the unique_ptr's destructor needs to know
// how to delete it.
GlRenderer::~GlRenderer() = default;

void GlRenderer::Pack(const DrawList& frame) { impl_->pack.Pack(frame, impl_->gpu.meshes.size()); }

void GlRenderer::SetAntialiasing(Antialiasing mode) { impl_->antialiasing = mode; }

namespace {

bool IsMultisampled(GLint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples > 1;
}

}  // namespace

// The frame's passes, in order.
void GlRenderer::Draw(const DrawList& frame, RenderStats& stats) {
    Impl& r = *impl_;
    r.gpu.stats = &stats;
    const PassContext pass{frame, r.programs, r.gpu, r.pack, glm::max(frame.screenSize, Vector2(1, 1))};
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

    // 1. Frame state: the viewport, winding (the game's axes are left-handed, so outward
    //    faces wind clockwise on the screen), the atlases bound.
    glViewport(0, 0, static_cast<GLsizei>(pass.screen.x), static_cast<GLsizei>(pass.screen.y));
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    r.gpu.UploadFont();
    glActiveTexture(GL_TEXTURE0 + kFontUnit);
    glBindTexture(GL_TEXTURE_2D, r.gpu.fontTexture);
    glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
    glBindTexture(GL_TEXTURE_2D, r.gpu.spriteTexture);

    // 2. Pack the frame on the CPU and upload it.
    Pack(frame);
    r.gpu.UploadPack(r.pack);

    // 3. The 3D passes go into the renderer's own framebuffer when edges are smoothed.
    const int width = static_cast<int>(pass.screen.x), height = static_cast<int>(pass.screen.y);
    Antialiasing drawn = IsMultisampled(target) ? Antialiasing::None : r.scene.Bind(r.antialiasing, width, height);
    if (drawn == Antialiasing::PostProcess && !r.programs.EnsureSmoothEdges()) drawn = Antialiasing::None;
    const GLint sceneTarget = drawn == Antialiasing::None ? target : static_cast<GLint>(r.scene.framebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(sceneTarget));

    // 4. Every camera's passes; the sky's colour alone when there is none.
    if (frame.cameras.empty()) {
        const Color& sky = frame.lighting.fogColor;
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.cameras.size(); ++i) r.DrawCamera(pass, frame.cameras[i], i == 0, sceneTarget);

    // 5. The 3D picture into the target: resolved by a blit, or through the smoothing pass.
    if (drawn == Antialiasing::Multisample) r.scene.ResolveInto(static_cast<GLuint>(target));
    if (drawn == Antialiasing::PostProcess) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glActiveTexture(GL_TEXTURE0 + kPictureUnit);
        glBindTexture(GL_TEXTURE_2D, r.scene.colorTexture());
        SmoothEdgesPass(pass);
        glBindTexture(GL_TEXTURE_2D, 0);  // drawn into again next frame
    }

    // 6. The canvas over them all, sharp: its shapes smooth their own edges.
    UiPass(pass);

    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform

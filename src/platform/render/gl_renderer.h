#pragma once
// The OpenGL backend: draws a frame into whatever framebuffer is bound when Draw is called
// (the window's, or a RenderTarget), over the engine's screen size. Small meshes (boxes, gems,
// the far characters' coarse parts) are merged on the CPU into one call; larger ones are drawn
// instanced, one call per primitive; so a crowd of characters costs a handful of calls.
// Needs a current OpenGL 3.3 core (or OpenGL ES 3.0 / WebGL2) context for its whole life.
// Edges are smoothed (gl_antialias.h). Its parts: the programs (gl_renderer_programs.h), the CPU packing (gl_frame_pack.h), the GL
// objects (gl_gpu_buffers.h), the passes (gl_passes.h) and pictures (gl_pictures.h).
#include <memory>
#include <string>

#include "platform/render/gl.h"

#include "platform/render/gl_antialias.h"
#include "platform/render/gl_pictures.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_system.h"

namespace platform {

class GlRenderer final : public RenderBackend {
public:
    // Null with a message when the shaders do not build on this context. Builds what the
    // first picture needs: the font atlas goes up at the first Draw, and the depth pass's
    // programs the first time a camera asks for a depth texture.
    static std::unique_ptr<GlRenderer> Create(GlslDialect dialect, std::string& error);

    struct Impl;

    // Create in steps, for a page that must not wait on the driver: the constructor hands the
    // programs to it; Ready tells, without waiting, whether it is done with them (always, unless
    // `pollable`: the context has KHR_parallel_shader_compile); Finish makes the renderer, or
    // null with the message Create would give.
    class Setup {
    public:
        explicit Setup(GlslDialect dialect, bool pollable);
        ~Setup();
        bool Ready() const;
        std::unique_ptr<GlRenderer> Finish(std::string& error);

    private:
        std::unique_ptr<Impl> impl_;
    };
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw(const DrawList& frame, RenderStats& stats) override;
    // The CPU half of Draw: sorting, batching and packing the frame's meshes, no GL calls
    // (Draw does it itself; public so its cost can be measured apart from the driver's).
    void Pack(const DrawList& frame);
    // How edges are smoothed from the next frame on; Multisample unless set. A target that is
    // multisampled itself is drawn into straight.
    void SetAntialiasing(Antialiasing mode);

private:
    friend class Setup;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

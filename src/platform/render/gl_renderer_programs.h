#pragma once
// The renderer's programs and where their uniforms are. Built at the start, all at once, except
// the depth pass's two, which wait until a camera first asks for a depth texture.
#include <string>

#include "platform/render/gl.h"
#include "platform/render/gl_program.h"

namespace platform {

// One linked program and its uniforms' locations (-1 where it has no such uniform).
struct Program {
    GLuint id = 0;
    GLint viewProjection = -1, cameraPosition = -1, cameraForward = -1;
    GLint lightDirection = -1, lightColor = -1, ambient = -1, fogColor = -1, fog = -1;
    GLint screen = -1, clip = -1, hasDepth = -1, font = -1, sprites = -1, sceneDepth = -1, time = -1;
    GLint silhouette = -1, inflate = -1, outline = -1, fogLinear = -1, ground = -1, floor = -1, inverseViewProjection = -1, picture = -1, texel = -1;

    void Find();
};

struct RendererPrograms {
    // Instanced meshes come in two: plain surfaces, and the special ones (gems, the rim,
    // checkers) that only a few pixels need. The batch in three: plain, grounds, special.
    Program mesh, meshSpecial, batch, batchGround, batchSpecial, effect, ui, backdrop;
    // The depth pass's, built on demand (EnsureDepth), and the edge smoothing's (EnsureSmoothEdges).
    Program depth, batchDepth, smoothEdges;

    RendererPrograms() = default;
    ~RendererPrograms();
    RendererPrograms(const RendererPrograms&) = delete;
    RendererPrograms& operator=(const RendererPrograms&) = delete;

    // Every program but the depth pass's; false with the first failure's message, none kept.
    bool Build(GlslDialect dialect, std::string& error);
    // Build in steps (see StartPrograms): hands the programs to the driver; tells whether it
    // is done with them, without waiting; finishes as Build does.
    void Start(GlslDialect dialect, bool pollable);
    bool Ready() const { return ProgramsDone(pending_); }
    bool Finish(std::string& error);
    // The depth pass's programs, built the first time; false (said once in the log) when they
    // do not build, and from then on.
    bool EnsureDepth();
    // The post-process edge smoothing's program, likewise.
    bool EnsureSmoothEdges();

private:
    GlslDialect dialect_ = GlslDialect::Desktop330;
    PendingPrograms pending_;
    bool depthFailed_ = false, smoothEdgesFailed_ = false;
};

}  // namespace platform

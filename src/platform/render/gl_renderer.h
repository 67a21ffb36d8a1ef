#pragma once
// The OpenGL backend: draws a frame into whatever framebuffer is bound when Draw is called
// (the window's, or a RenderTarget), over the engine's screen size. Small meshes (boxes, gems,
// the far characters' coarse parts) are merged on the CPU into one call; larger ones are drawn
// instanced, one call per primitive; so a crowd of characters costs a handful of calls.
// Needs a current OpenGL 3.3 core (or OpenGL ES 3.0 / WebGL2) context for its whole life.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl.h"

#include "platform/render/gl_program.h"
#include "platform/render/render_system.h"

namespace platform {

class GlRenderer final : public RenderBackend {
public:
    // Null with a message when the shaders do not build on this context. Builds what the
    // first picture needs: the font atlas goes up at the first Draw, and the depth pass's
    // programs the first time a camera asks for a depth texture.
    static std::unique_ptr<GlRenderer> Create(GlslDialect dialect, std::string& error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw(const DrawList& frame, RenderStats& stats) override;
    // The CPU half of Draw: sorting, batching and packing the frame's meshes, no GL calls
    // (Draw does it itself; public so its cost can be measured apart from the driver's).
    void Pack(const DrawList& frame);

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// An RGBA picture read back from GL, rows from the bottom up as GL gives them.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at x, y from the bottom-left, as 0..1 colours.
    Color At(int x, int y) const;
};

// What the bound framebuffer holds now, over the given size from the bottom-left.
Pixels ReadPixels(int width, int height);
// Returns once the GL has drawn everything asked of it so far: drivers queue the draws and
// run them later, so a picture is only done when this returns (or a swap has shown it).
void FinishDrawing();
// Writes a PNG, top row first (as a viewer shows it); false with a message on failure.
bool WritePng(const std::filesystem::path& file, const Pixels& pixels, std::string& error);

// An offscreen framebuffer with colour and depth, for tests, benchmarks and screenshots
// without a window.
class RenderTarget {
public:
    // Null with a message when the context cannot make one.
    static std::unique_ptr<RenderTarget> Create(int width, int height, std::string& error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Bind() const;
    int width() const { return width_; }
    int height() const { return height_; }
    Pixels Read() const;

private:
    RenderTarget() = default;
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace platform

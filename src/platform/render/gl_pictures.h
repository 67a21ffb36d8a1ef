#pragma once
// Pictures out of GL: the bound framebuffer read back, written as a PNG, and an offscreen
// framebuffer to draw them in without a window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl.h"

namespace platform {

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

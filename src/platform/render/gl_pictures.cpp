/*
 * Reads the bound framebuffer into memory, encodes such pictures as PNG files, and owns an
 * offscreen framebuffer to draw into. A picture keeps GL's row order, bottom row first, from
 * reading to pixel lookup; the order is flipped only while the PNG is encoded. Creating an
 * offscreen target or reading from one leaves its framebuffer bound, so a caller that needs
 * another one must bind it again.
 */
#include "platform/render/gl_pictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/atomic_write.h"

namespace platform {

Color Pixels::At(int x, int y) const {
    // Outside the picture the answer is transparent black, not an error, so callers may probe past
    // the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Widened to size_t before multiplying, so a large picture cannot overflow int. With a width
    // of 10, the pixel at x 3, y 2 starts at byte (2 * 10 + 3) * 4 = 92.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

Pixels ReadPixels(int width, int height) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows follow each other without padding, which is the layout At and WritePng compute their
    // offsets from. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    return pixels;
}

void FinishDrawing() { glFinish(); }

bool WritePng(const std::filesystem::path& file, const Pixels& pixels, std::string& error) {
    // The pointer to the last row below needs at least one row.
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = file.string() + ": nothing to write (an empty picture)";
        return false;
    }
    const int stride = pixels.width * 4;
    std::vector<uint8_t> opaque = pixels.rgba;
    // Blending can leave any alpha in the framebuffer, which would make the saved picture
    // see-through. Only the copy is changed; the caller's pixels keep their alpha.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // GL's rows run bottom-up; a PNG's top-down: write from the last row with a negative stride.
    const uint8_t* last = opaque.data() + static_cast<size_t>(pixels.height - 1) * static_cast<size_t>(stride);
    // Encoded in memory and then written whole: stbi_write_png does not check its writes, and a
    // full disk would leave a cut PNG behind a report of success.
    std::string png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // string through the context argument. It appends, so output arriving in several pieces is
    // joined in order.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // For 2 x 3 pixels the stride is 8: encoding starts at byte 16, then steps back to 8 and 0.
    if (!stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 4, last, -stride)) {
        error = file.string() + ": cannot encode the PNG";
        return false;
    }
    return WriteFileAtomically(file, png, &error);
}

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height, std::string& error) {
    std::unique_ptr<RenderTarget> target(new RenderTarget());
    target->width_ = width;
    target->height_ = height;
    glGenFramebuffers(1, &target->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
    glGenRenderbuffers(1, &target->color_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->color_);
    glGenRenderbuffers(1, &target->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth_);
    // On failure the half-made target goes out of scope here, and its destructor deletes the three
    // GL objects.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "an offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) + " is not complete";
        return nullptr;
    }
    return target;
}

// Needs the context that made the objects to be current.
RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

Pixels RenderTarget::Read() const {
    Bind();
    return ReadPixels(width_, height_);
}

}  // namespace platform

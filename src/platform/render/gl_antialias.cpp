/*
 * Keeps one offscreen framebuffer for smoothing edges and falls back to a simpler mode when the
 * driver refuses the wanted one. Bind reuses the framebuffer while mode and size stay the same and
 * otherwise has Make rebuild it. A refusal is remembered in a flag, so the failing setup is not
 * tried again on later calls. ResolveInto then copies the finished colours to another framebuffer.
 * All of it, the destructor included, needs the GL context to be current.
 */
#include "platform/render/gl_antialias.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr GLint kSamples = 4;

}  // namespace

SceneFramebuffer::~SceneFramebuffer() { Release(); }

void SceneFramebuffer::Release() {
    // GL ignores the name 0 in these calls, so whichever colour attachment the mode did not use
    // needs no check.
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteTextures(1, &colorTexture_);
    glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = colorTexture_ = depth_ = 0;
    mode_ = Antialiasing::None;
}

Antialiasing SceneFramebuffer::Bind(Antialiasing wanted, int width, int height) {
    // The order of these two tests matters: a refused multisample request becomes a post-process
    // one, which the next line can still turn into none.
    if (wanted == Antialiasing::Multisample && multisampleRefused_) wanted = Antialiasing::PostProcess;
    if (wanted == Antialiasing::PostProcess && postProcessRefused_) wanted = Antialiasing::None;
    // Nothing is bound on this path, and a framebuffer made earlier is kept. Callers must go by
    // the returned mode, not the one they asked for.
    if (wanted == Antialiasing::None) return Antialiasing::None;
    if (framebuffer_ && mode_ == wanted && width == width_ && height == height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return mode_;
    }
    if (Make(wanted, width, height)) return mode_;
    if (wanted == Antialiasing::Multisample) {
        multisampleRefused_ = true;
        Log::Warning("no multisampled framebuffer here: edges are smoothed by the post-process pass instead");
        // Goes one level deep at most, since a post-process request cannot reach this branch
        // again.
        return Bind(Antialiasing::PostProcess, width, height);
    }
    postProcessRefused_ = true;
    Log::Warning("no framebuffer for the post-process pass here: edges are not smoothed");
    return Antialiasing::None;
}

// Made bound.
bool SceneFramebuffer::Make(Antialiasing mode, int width, int height) {
    Release();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver limit of 8 gives 4 samples and a limit of 2 gives 2; a limit of 1 refuses the mode,
    // as one sample smooths nothing.
    const GLint samples = std::min(kSamples, maxSamples);
    if (mode == Antialiasing::Multisample && samples < 2) return false;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (mode == Antialiasing::Multisample) {
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        // Depth takes the same sample count as colour; attachments with differing counts would
        // leave the framebuffer incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    } else {
        glGenTextures(1, &colorTexture_);
        glBindTexture(GL_TEXTURE_2D, colorTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Linear: the pass reads between pixels to blend across an edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return false;
    }
    // Recorded only once the framebuffer is complete, because Bind compares against these to
    // decide on reuse.
    mode_ = mode;
    width_ = width;
    height_ = height;
    return true;
}

void SceneFramebuffer::ResolveInto(GLuint target) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Source and target rectangles are the same size, as GL requires when a blit resolves samples.
    // Depth is not copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace platform

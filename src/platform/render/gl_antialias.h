#pragma once
// Smooth edges. The 3D passes draw into a framebuffer of the renderer's own, which reaches the
// target either resolved by a blit (multisampled: every edge covered per sample; the way that
// works on every driver, where a window's own multisampled picture may not be smoothed), or
// through a post-process pass that finds the stair-steps in the picture and blends across them
// (where multisampling is refused or costs too much fill: a dense phone screen).
#include "platform/render/gl.h"

namespace platform {

enum class Antialiasing {
    None,         // straight into the target
    Multisample,  // 4 samples a pixel where the context has them, resolved by a blit
    PostProcess,  // one sample, then the edge-smoothing pass
};

class SceneFramebuffer {
public:
    SceneFramebuffer() = default;
    ~SceneFramebuffer();
    SceneFramebuffer(const SceneFramebuffer&) = delete;
    SceneFramebuffer& operator=(const SceneFramebuffer&) = delete;

    // Binds a framebuffer of this size for the 3D passes, made or remade as needed. Multisample
    // falls back to PostProcess where the context cannot make one (said once in the log). The
    // mode drawn in: None when there is nothing to bind (then draw straight into the target).
    Antialiasing Bind(Antialiasing wanted, int width, int height);
    // The picture, for the post-process pass to read.
    GLuint colorTexture() const { return colorTexture_; }
    GLuint framebuffer() const { return framebuffer_; }
    // Multisampled: resolves into the target by a blit.
    void ResolveInto(GLuint target) const;

private:
    bool Make(Antialiasing mode, int width, int height);
    void Release();

    Antialiasing mode_ = Antialiasing::None;
    int width_ = 0, height_ = 0;
    bool multisampleRefused_ = false, postProcessRefused_ = false;
    GLuint framebuffer_ = 0, color_ = 0, colorTexture_ = 0, depth_ = 0;
};

}  // namespace platform

#pragma once
// One frame's drawing, as the render system hands it to a backend: plain data, no GL.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

struct MeshInstance {
    const Mesh* mesh = nullptr;
    Matrix4 world{1.0f};
    Color color;
    bool lit = true;
    float fog = 1;  // how much of the fog may cover it: 0 none, 1 all (Material::fogLimit)
    Surface surface = Surface::Plain;
};

// A soft dark oval lying on a surface, spanned by two half axes from its centre; or, under a
// block, a soft-edged rectangle.
struct ShadowBlob {
    Vector3 center;
    Vector3 across, along;  // [Units: world units]
    float alpha;            // [Limits: 0..1]
    bool box = false;
};

// A flat coloured quad in the world: a particle or a piece of confetti.
struct WorldQuad {
    Vector3 center;
    Vector3 right;  // half the quad's width along its own x
    Vector3 up;     // half its height along its own y
    Color color;
    bool round = false;  // a soft disc inside the quad instead of the full square
};

// A glyph of world-space text: its corners in the world and its place in the font atlas.
struct WorldGlyph {
    Vector3 origin;  // the glyph box's bottom-left corner
    Vector3 right;   // the box's full width
    Vector3 up;      // the box's full height
    Vector2 uvMin, uvMax;
    Color color;
};

// A corner of a canvas triangle, in screen pixels from the bottom-left. shape.x picks how the
// pixel is coloured: 0 flat; 1 rounded rectangle (uv = pixels from its centre, shape.yzw =
// half width, half height, corner radius in pixels); 2 sprite distance field (uv in the
// sprite atlas); 3 text (uv in the font atlas, shape.y = extra edge softness, shape.z = how
// far the letters grow, in field units: an outline).
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
    Vector4 shape;
};

struct CameraView {
    Matrix4 view{1.0f};        // world to camera space, game axes (depth along +z)
    Matrix4 projection{1.0f};  // camera space to OpenGL clip space
    Vector3 position{0};
    Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float nearClip = 0.3f, farClip = 1000;
    Color clearColor;
    bool wantsDepthTexture = false;
};

struct LightingState {
    Vector3 lightDirection{0, -1, 0};  // the way the light travels, unit length
    Color lightColor{1, 1, 1, 1};      // colour times intensity
    Color ambient{0.5f, 0.5f, 0.5f, 1};
    bool fog = true;
    Color fogColor;
    float fogStart = 40, fogEnd = 160;  // [Units: world units of depth]
    // Ground surfaces' painted lines along z at x = ± this; none at 0. [Units: world units]
    float groundLineX = 0;
    float groundBands = 0, groundTint = 0;  // see RenderSettings
    bool floor = false;
    float floorHeight = 0, floorShade = 0, floorFogLimit = 1;
    Color rimOutlineColor;
    float rimOutlineWidth = 0;  // [Units: world units] none at 0
};

struct DrawList {
    std::vector<CameraView> cameras;  // in drawing order
    LightingState lighting;
    std::vector<MeshInstance> instances;
    std::vector<ShadowBlob> shadows;
    std::vector<WorldQuad> particles;
    std::vector<WorldGlyph> glyphs;
    std::vector<UiVertex> ui;  // drawn over everything, in order
    Vector2 screenSize{0, 0};  // [Units: pixels]
    float time = 0;            // game time of the frame, for shimmer that follows play [Units: s]

    void Clear() {
        ui.clear();
        cameras.clear();
        instances.clear();
        shadows.clear();
        particles.clear();
        glyphs.clear();
    }
};

}  // namespace platform

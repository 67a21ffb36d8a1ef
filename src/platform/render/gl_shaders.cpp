#include "platform/render/gl_shaders.h"

namespace platform {
namespace shaders {

// Instanced meshes in the game's axes (depth grows along the camera's forward axis). Normals
// are carried through the model matrix divided by its squared column lengths, which is the
// inverse transpose for rotation times scale, without an inverse per vertex.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aFlags;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform float uInflate;  // pushes the surface out along its normals this far: an outline's hull
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vFlags;
out float vDepth;
// sRGB to linear light, a cubic within 0.2 % of the exact curve (cheaper than its pow, which
// a software rasteriser pays per pixel).
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    vec3 squared = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(squared, vec3(1e-8)));
    world.xyz += normalize(vNormal) * uInflate;
    vWorld = world.xyz;
    vColor = vec4(ToLinear(aColor.rgb), aColor.a);
    vFlags = aFlags.xyz;
    vDepth = dot(world.xyz - uCameraPosition, uCameraForward);
    gl_Position = uViewProjection * world;
}
)";

// Small meshes merged on the CPU into one buffer already in world space (see gl_frame_pack.cpp).
const char* const kBatchVertex = R"(
#ifndef GROUND_SURFACE
#define GROUND_SURFACE 0
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aFlags;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vFlags;
out float vDepth;
// sRGB to linear light, a cubic within 0.2 % of the exact curve (cheaper than its pow, which
// a software rasteriser pays per pixel).
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
uniform vec3 uFogLinear;
void main() {
    vNormal = aNormal;
    vWorld = aPosition;
    vColor = vec4(ToLinear(aColor.rgb), aColor.a);
    vFlags = aFlags.xyz;
    vDepth = dot(aPosition - uCameraPosition, uCameraForward);
#if GROUND_SURFACE
    // A ground's sides are a shade of the sky's colour, darker facing down; its top keeps its
    // colour for the pattern. vFlags becomes: lit, top (1) or side (0), the line's sharpness.
    vec3 n = normalize(aNormal);
    float top = step(0.7, n.y);
    vColor.rgb = mix(uFogLinear * (0.9 - 0.4 * clamp(-n.y, 0.0, 1.0)), vColor.rgb, top);
    // The line's sharpness (one over its softness), from the vertex: not exact between
    // vertices far apart, but a few pixels either way on a line that fog soon covers.
    vFlags = vec3(aFlags.x, top, 1.0 / (0.03 + max(vDepth, 0.0) * 0.004));
#endif
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Light in linear space: the sun, and a sky that fades toward the ground for faces that look
// down. The renderer scales the two so that a level face in full sun gets exactly the light it
// reflects (its own colour), never more; what bright extras add (a gem's glint, the rim) goes
// through a soft shoulder instead of clipping. Colours arrive in linear light (the vertex
// shaders convert them) and leave in sRGB.
// vFlags: lit, how much of the fog may cover it (0..1), surface kind / 255 (see Surface in material.h). Built three times: plain
// surfaces; grounds (GROUND_SURFACE, drawn from the batch, whose vertex shader recasts vFlags
// as lit, top or side, and the painted line's sharpness); gems, the runner's rim and checkers
// (SPECIAL_SURFACES). A software rasteriser runs every branch of a shader for every pixel, so
// each pays for a surface's work only where that surface is drawn.
const char* const kMeshFragment = R"(
#ifndef SPECIAL_SURFACES
#define SPECIAL_SURFACES 0
#endif
#ifndef GROUND_SURFACE
#define GROUND_SURFACE 0
#endif
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vFlags;
in float vDepth;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogLinear;  // the fog colour in linear light
uniform vec3 uFog;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform float uSilhouette;  // 0 the surface, 1 its see-through silhouette, 2 its outline
uniform vec3 uOutline;      // the outline's colour, sRGB
uniform vec3 uGround;  // grounds: the painted lines' x either side of the middle, the bands' depth, the tint
layout(location = 0) out vec4 fragColor;
// Linear light to sRGB: one square root, fitted to the exact curve within 1 % over the
// range a lit surface covers (a software rasteriser pays for every operation per pixel).
vec3 ToSrgb(vec3 c) {
    vec3 r = sqrt(clamp(c, 0.0, 1.0));
    return clamp(r * (1.138 - 0.138 * r), 0.0, 1.0);
}
// Identity below 0.8, then a smooth approach to 1: bright never becomes flat white.
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.8, vec3(0.0));
    return min(c, vec3(0.8)) + 0.2 * over / (over + 0.2);
}
// A square wave of period 1 with edges softened over a pixel, so stripes do not crawl.
float Band(float x, float duty) {
    float w = max(fwidth(x), 1e-4);
    float f = fract(x);
    return clamp((duty - f) / w + 0.5, 0.0, 1.0) * clamp(f / w + 0.5, 0.0, 1.0);
}
// A ground's top (its sides took the sky's colour per vertex, see kBatchVertex). Straight-line
// code, no branch: a software rasteriser runs both sides of a branch anyway.
vec3 GroundTop(vec3 albedo, vec3 level) {
    float x = abs(vWorld.x);
    float outside = clamp((x - uGround.x) * 1.7, 0.0, 1.0);
    // The painted line's edge softens with distance, about a pixel wide at any depth.
    float paint = clamp((0.16 - abs(x - uGround.x)) * vFlags.z + 0.5, 0.0, 1.0);
    // The corridor takes the level's hue, not its darkness.
    vec3 hue = level / max(max(level.r, level.g), max(level.b, 1e-3));
    vec3 top = mix(albedo, albedo * hue, uGround.z);
    return mix(mix(top, level, 0.35 * outside), level * 0.62, paint);
}
// How much of a ground top's band darkening a pixel gets: bands 8 units apart whose edges
// ramp over a fifth of that, too soft to crawl, from a triangle wave (no derivatives, no
// trigonometry, which a software rasteriser pays dearly for on every pixel). Applied after
// the light's shoulder, which would flatten it on a top in full sun.
float GroundBand() { return smoothstep(0.4, 0.8, abs(fract(vWorld.z * 0.125) - 0.5) * 2.0); }
vec3 CheckerAlbedo(vec3 albedo, vec3 n) {
    vec3 a = abs(n);
    vec2 uv = a.y > max(a.x, a.z) ? vWorld.xz : (a.z > a.x ? vWorld.xy : vWorld.zy);
    uv /= 1.5;
    float cx = Band(uv.x, 0.5), cy = Band(uv.y, 0.5);
    float dark = cx + cy - 2.0 * cx * cy;
    return mix(albedo, vec3(0.012, 0.014, 0.022), dark);
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    vec3 level = uFogLinear;
#if SPECIAL_SURFACES
    int surface = int(vFlags.z * 255.0 + 0.5);
    if (uSilhouette > 1.5) {
        fragColor = vec4(uOutline, 1.0);
        return;
    }
    if (uSilhouette > 0.5) {
        fragColor = vec4(0.34, 0.62, 1.0, 0.55);
        return;
    }
    if (surface == 4) albedo = CheckerAlbedo(albedo, n);
#elif GROUND_SURFACE
    albedo = mix(albedo, GroundTop(albedo, level), vFlags.y);
#endif
    float sun = max(dot(n, -uLightDirection), 0.0);
    vec3 sky = uAmbient * mix(0.45, 1.0, n.y * 0.5 + 0.5);
    vec3 lit = albedo * (uLightColor * sun + sky);
#if SPECIAL_SURFACES
    vec3 toEye = normalize(uCameraPosition - vWorld);
    if (surface == 2) {
        vec3 h = normalize(toEye - uLightDirection);
        float glint = pow(max(dot(n, h), 0.0), 48.0);
        float facet = fract(sin(dot(floor(n * 6.0 + 0.5), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
        float sparkle = pow(max(sin(uTime * 2.3 + facet * 40.0), 0.0), 24.0);
        lit = lit * 0.85 + albedo * 0.25 * (n.y * 0.5 + 0.5) + vec3(glint * 0.9 + sparkle * 1.4);
    }
    if (surface == 3) {
        float edge = 1.0 - clamp(dot(n, toEye), 0.0, 1.0);
        lit += vec3(0.55, 0.78, 1.0) * (edge * edge * 0.85);
    }
#endif
    vec3 color = mix(albedo, Shoulder(lit), vFlags.x);
#if GROUND_SURFACE
    color *= 1.0 - uGround.y * GroundBand() * vFlags.y;
#endif
#if GROUND_SURFACE
    float inFog = 1.0;  // grounds are always in fog; vFlags.y says which faces are tops
#else
    float inFog = vFlags.y;
#endif
    float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * inFog * uFog.z;
    fragColor = vec4(ToSrgb(mix(color, level, fog)), vColor.a);
}
)";

const char* const kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Particles, shadows and world text. Modes: 0 flat, 1 soft disc, 2 soft disc that fades
// where it meets the scene (needs the depth texture), 3 text from the font atlas, 4 the same
// letters grown a little, for their outline, 5 a rectangle whose rim fades over one uv unit
// (a block's shadow; uv runs from -edge to edge).
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec2 aEdge;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
out vec2 vUv;
out vec4 vColor;
out float vMode;
out float vDepth;
out vec2 vEdge;
void main() {
    vUv = aUv;
    vEdge = aEdge;
    vColor = aColor;
    vMode = aMode;
    vDepth = dot(aPosition - uCameraPosition, uCameraForward);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kEffectFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
in float vDepth;
in vec2 vEdge;
uniform sampler2D uFont;
uniform sampler2D uSceneDepth;
uniform vec2 uScreen;
uniform vec2 uClip;
uniform float uHasDepth;
uniform vec3 uFogColor;
uniform vec3 uFog;
layout(location = 0) out vec4 fragColor;
float LinearDepth(float d) {
    float ndc = d * 2.0 - 1.0;
    return 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - ndc * (uClip.y - uClip.x));
}
void main() {
    float alpha = 1.0;
    if (vMode > 0.5 && vMode < 2.5) {
        float r = length(vUv * 2.0 - 1.0);
        alpha = 1.0 - smoothstep(0.35, 1.0, r);
        if (vMode > 1.5 && uHasDepth > 0.5) {
            float scene = LinearDepth(texture(uSceneDepth, gl_FragCoord.xy / uScreen).r);
            alpha *= clamp((scene - vDepth) / 0.6, 0.0, 1.0);
        }
    } else if (vMode > 4.5) {
        vec2 inside = clamp(vEdge - abs(vUv), 0.0, 1.0);
        alpha = smoothstep(0.0, 1.0, inside.x) * smoothstep(0.0, 1.0, inside.y);
    } else if (vMode > 2.5) {
        float d = texture(uFont, vUv).r + (vMode > 3.5 ? 0.14 : 0.0);
        float w = max(fwidth(d), 1e-4);
        alpha = smoothstep(0.5 - w, 0.5 + w, d);
    }
    float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * uFog.z;
    fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a * alpha);
    if (fragColor.a < 0.004) discard;
}
)";

// The canvas, in screen pixels from the bottom-left. Modes: 0 flat; 1 rounded rectangle
// (uv: pixels from the centre; shape: half size and corner radius in pixels); 2 a sprite's
// distance field in the sprite atlas; 3 text from the font atlas (shape.y softens the edge,
// shape.z grows the letters, for outlines and shadows). Distance fields are cut at 0.5 with a one-pixel ramp at any size.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uFont;
uniform sampler2D uSprites;
layout(location = 0) out vec4 fragColor;
float Field(float d, float soft) {
    float w = max(fwidth(d), 1e-4) * 0.75 + soft;
    return smoothstep(0.5 - w, 0.5 + w, d);
}
void main() {
    float alpha = 1.0;
    if (vShape.x > 0.5 && vShape.x < 1.5) {
        vec2 q = abs(vUv) - vShape.yz + vShape.w;
        float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
        float w = max(fwidth(outside), 1e-4) * 0.75;
        alpha = 1.0 - smoothstep(-w, w, outside);
    } else if (vShape.x > 1.5 && vShape.x < 2.5) {
        alpha = Field(texture(uSprites, vUv).r, 0.0);
    } else if (vShape.x > 2.5) {
        alpha = Field(texture(uFont, vUv).r + vShape.z, vShape.y);
    }
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
    if (fragColor.a < 0.004) discard;
}
)";

}  // namespace shaders
}  // namespace platform

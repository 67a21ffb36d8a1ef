// The shaders of the full-screen passes: the floor below the world and the edge smoothing.
#include "platform/render/gl_shaders.h"

namespace platform {
namespace shaders {

// One triangle over the whole screen, from the vertex's number alone (no buffer): corners at
// (-1, -1), (3, -1) and (-1, 3) in clip space, on the far plane (so, depth tested, it covers
// only what nothing nearer has drawn).
const char* const kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4) - 1.0, float((gl_VertexID & 2) * 2) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The floor below the world, seen wherever nothing else is: each pixel's ray from the camera
// meets the plane y = uFloor.x, which there takes a shade of the fog colour with soft fields
// across it that stream past. The fog covers at most uFloor.w of it out to the fog's end, so
// the world's sides keep a ground far below, and all of it over the next four fog lengths: it
// melts into the sky at a soft horizon. Above the horizon (and with no floor) the sky stays
// the clear colour.
const char* const kBackdropFragment = R"(
in vec2 vUv;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uFog;
uniform vec3 uFogLinear;
uniform vec4 uFloor;  // height, shade of the fog colour, on, fog limit
layout(location = 0) out vec4 fragColor;
vec3 ToSrgb(vec3 c) {
    vec3 r = sqrt(clamp(c, 0.0, 1.0));
    return clamp(r * (1.138 - 0.138 * r), 0.0, 1.0);
}
float Wave(float x) { return abs(fract(x) - 0.5) * 2.0; }
void main() {
    vec4 far = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - uCameraPosition);
    float t = (uFloor.x - uCameraPosition.y) / min(ray.y, -1e-4);
    if (uFloor.z < 0.5 || ray.y > -1e-4 || t <= 0.0) discard;
    vec2 at = uCameraPosition.xz + ray.xz * t;
    float fields = Wave(at.x / 36.0) * Wave(at.y / 36.0);
    vec3 floorColor = uFogLinear * uFloor.y * (1.0 - 0.12 * fields);
    float depth = t * dot(ray, uCameraForward);
    float fog = clamp((depth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * uFloor.w;
    fog = mix(fog, 1.0, clamp((depth - uFog.y) / (4.0 * uFog.y), 0.0, 1.0)) * uFog.z;
    fragColor = vec4(ToSrgb(mix(floorColor, uFogLinear, fog)), 1.0);
}
)";

// Smooths the stair-steps of a picture drawn with one sample a pixel. Where a pixel's
// neighbourhood has a strong change of luma, it finds which way the edge runs (the larger
// second difference across it), walks along the edge both ways to where it ends, and so knows
// how far along a step the pixel lies: near a step's end it takes almost nothing from across
// the edge, near its middle half (a quarter on the step's outer side). A lone bright or dark pixel (a thin line's piece) is blended
// with its neighbours by how much it stands out. Reads between pixels with the texture's
// linear filter, which does the blending.
const char* const kSmoothEdgesFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;  // one pixel in uv units
layout(location = 0) out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LumaAt(vec2 uv) { return Luma(textureLod(uPicture, uv, 0.0).rgb); }
// The pixels around by their integer place: no filtering, which a software rasteriser pays for.
float LumaNear(int x, int y) { return Luma(texelFetch(uPicture, ivec2(gl_FragCoord.xy) + ivec2(x, y), 0).rgb); }
void main() {
    vec4 centre = texelFetch(uPicture, ivec2(gl_FragCoord.xy), 0);
    float m = Luma(centre.rgb);
    float n = LumaNear(0, 1), s = LumaNear(0, -1), e = LumaNear(1, 0), w = LumaNear(-1, 0);
    float low = min(m, min(min(n, s), min(e, w)));
    float high = max(m, max(max(n, s), max(e, w)));
    float range = high - low;
    // Faint changes (shading, fog) stay as they are.
    if (range < max(0.04, high * 0.12)) {
        fragColor = centre;
        return;
    }
    float nw = LumaNear(-1, 1), ne = LumaNear(1, 1), sw = LumaNear(-1, -1), se = LumaNear(1, -1);
    // An edge along x changes luma along y.
    float acrossY = abs(n - 2.0 * m + s) * 2.0 + abs(nw - 2.0 * w + sw) + abs(ne - 2.0 * e + se);
    float acrossX = abs(w - 2.0 * m + e) * 2.0 + abs(nw - 2.0 * n + ne) + abs(sw - 2.0 * s + se);
    bool alongX = acrossY >= acrossX;
    // The side of the edge with the steeper change is the one across it.
    float below = alongX ? s : w, above = alongX ? n : e;
    float stepAcross = alongX ? uTexel.y : uTexel.x;
    float gradientBelow = below - m, gradientAbove = above - m;
    bool towardBelow = abs(gradientBelow) >= abs(gradientAbove);
    float gradient = 0.25 * max(abs(gradientBelow), abs(gradientAbove));
    float localAverage = 0.5 * (m + (towardBelow ? below : above));
    if (towardBelow) stepAcross = -stepAcross;
    // Walk along the edge, on the line between the pixel and its other side, both ways.
    vec2 onEdge = vUv + (alongX ? vec2(0.0, 0.5 * stepAcross) : vec2(0.5 * stepAcross, 0.0));
    vec2 along = alongX ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
    vec2 back = onEdge - along, ahead = onEdge + along;
    float endBack = LumaAt(back) - localAverage, endAhead = LumaAt(ahead) - localAverage;
    bool doneBack = abs(endBack) >= gradient, doneAhead = abs(endAhead) >= gradient;
    for (int i = 0; i < 6; ++i) {
        if (doneBack && doneAhead) break;
        float stride = i < 2 ? 1.0 : (i < 4 ? 2.0 : 4.0);  // ends up to 15 pixels away
        if (!doneBack) {
            back -= along * stride;
            endBack = LumaAt(back) - localAverage;
            doneBack = abs(endBack) >= gradient;
        }
        if (!doneAhead) {
            ahead += along * stride;
            endAhead = LumaAt(ahead) - localAverage;
            doneAhead = abs(endAhead) >= gradient;
        }
    }
    float distanceBack = alongX ? vUv.x - back.x : vUv.y - back.y;
    float distanceAhead = alongX ? ahead.x - vUv.x : ahead.y - vUv.y;
    bool nearerBack = distanceBack < distanceAhead;
    float nearest = min(distanceBack, distanceAhead);
    float offset = 0.5 - nearest / (distanceBack + distanceAhead);
    // In full where the edge's end goes the other way from this pixel; on the step's outer
    // part, where it goes the same way, half: both sides of a step then ease into each other.
    bool centreDarker = m < localAverage;
    if (((nearerBack ? endBack : endAhead) < 0.0) == centreDarker) offset *= 0.5;
    // A pixel that stands out from all around it (a line a pixel thin).
    float average = (2.0 * (n + s + e + w) + nw + ne + sw + se) / 12.0;
    float standsOut = clamp(abs(average - m) / range, 0.0, 1.0);
    standsOut = (3.0 - 2.0 * standsOut) * standsOut * standsOut;
    offset = max(offset, standsOut * standsOut);
    vec2 uv = vUv + (alongX ? vec2(0.0, offset * stepAcross) : vec2(offset * stepAcross, 0.0));
    fragColor = vec4(textureLod(uPicture, uv, 0.0).rgb, centre.a);
}
)";

}  // namespace shaders
}  // namespace platform

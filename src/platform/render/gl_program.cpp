#include "platform/render/gl_program.h"

#include <vector>

namespace platform {

const char* GlslHeader(GlslDialect dialect) {
    return dialect == GlslDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                         : "#version 330 core\n";
}

namespace {

GLuint Compile(GlslDialect dialect, GLenum stage, const char* source, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {GlslHeader(dialect), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("shader '") + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            ") does not compile: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint BuildProgram(GlslDialect dialect, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
    const GLuint vertex = Compile(dialect, GL_VERTEX_SHADER, vertexSource, name, error);
    if (!vertex) return 0;
    const GLuint fragment = Compile(dialect, GL_FRAGMENT_SHADER, fragmentSource, name, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader '") + name + "' does not link: " + log;
    glDeleteProgram(program);
    return 0;
}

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
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vFlags;
out float vDepth;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    vec3 squared = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(squared, vec3(1e-8)));
    vWorld = world.xyz;
    vColor = aColor;
    vFlags = aFlags.xyz;
    vDepth = dot(world.xyz - uCameraPosition, uCameraForward);
    gl_Position = uViewProjection * world;
}
)";

// Small meshes merged on the CPU into one buffer already in world space (see gl_renderer.cpp).
const char* const kBatchVertex = R"(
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
void main() {
    vNormal = aNormal;
    vWorld = aPosition;
    vColor = aColor;
    vFlags = aFlags.xyz;
    vDepth = dot(aPosition - uCameraPosition, uCameraForward);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Light in linear space: the sun, and a sky that fades toward the ground for faces that look
// down. The renderer scales the two so that a level face in full sun gets exactly the light it
// reflects (its own colour), never more; what bright extras add (a gem's glint, the rim) goes
// through a soft shoulder instead of clipping. Colours arrive in sRGB and leave in sRGB.
// vFlags: lit, in fog, surface kind / 255 (see Surface in material.h).
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vFlags;
in float vDepth;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform float uSilhouette;
layout(location = 0) out vec4 fragColor;
vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
// Identity below 0.8, then an exponential approach to 1: bright never becomes flat white.
vec3 Shoulder(vec3 c) {
    vec3 over = max(c - 0.8, vec3(0.0));
    return min(c, vec3(0.8)) + 0.2 * (1.0 - exp(-over / 0.2));
}
// A square wave of period 1 with edges softened over a pixel, so stripes do not crawl.
float Band(float x, float duty) {
    float w = max(fwidth(x), 1e-4);
    float f = fract(x);
    return clamp((duty - f) / w + 0.5, 0.0, 1.0) * clamp(f / w + 0.5, 0.0, 1.0);
}
float Line(float x, float centre, float halfWidth) {
    float w = max(fwidth(x), 1e-4);
    return clamp((halfWidth - abs(x - centre)) / w + 0.5, 0.0, 1.0);
}
vec3 GroundAlbedo(vec3 albedo, vec3 n, vec3 level) {
    if (n.y < 0.7) return mix(level, level * 0.55, clamp(-n.y, 0.0, 1.0)) * 0.9;
    float stripe = Band(vWorld.z / 8.0, 0.5);
    vec3 top = albedo * (1.0 - 0.045 * stripe);
    float outside = smoothstep(5.0, 5.6, abs(vWorld.x));
    top = mix(top, mix(top, level, 0.35), outside);
    float paint = Line(abs(vWorld.x), 5.0, 0.16);
    return mix(top, level * 0.62, paint);
}
vec3 CheckerAlbedo(vec3 albedo, vec3 n) {
    vec3 a = abs(n);
    vec2 uv = a.y > max(a.x, a.z) ? vWorld.xz : (a.z > a.x ? vWorld.xy : vWorld.zy);
    uv /= 1.5;
    float cx = Band(uv.x, 0.5), cy = Band(uv.y, 0.5);
    float dark = cx + cy - 2.0 * cx * cy;
    return mix(albedo, vec3(0.012, 0.014, 0.022), dark);
}
void main() {
    if (uSilhouette > 0.5) {
        fragColor = vec4(0.34, 0.62, 1.0, 0.55);
        return;
    }
    vec3 n = normalize(vNormal);
    int surface = int(vFlags.z * 255.0 + 0.5);
    vec3 albedo = ToLinear(vColor.rgb);
    vec3 level = ToLinear(uFogColor);
    if (surface == 1) albedo = GroundAlbedo(albedo, n, level);
    if (surface == 4) albedo = CheckerAlbedo(albedo, n);
    float sun = max(dot(n, -uLightDirection), 0.0);
    vec3 sky = uAmbient * mix(0.45, 1.0, n.y * 0.5 + 0.5);
    vec3 lit = albedo * (uLightColor * sun + sky);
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
    vec3 color = mix(albedo, Shoulder(lit), vFlags.x);
    float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * vFlags.y * uFog.z;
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

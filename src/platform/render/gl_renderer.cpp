/*
 * Draws a frame's DrawList with OpenGL: meshes, shadows, glyphs, particles and flat UI, and reads
 * finished pictures back or writes them as PNG. Draw first sorts the instances into CPU arrays
 * (Pack), then uploads them, then runs DrawCamera for each camera and DrawUi on top. Pack lays the
 * instances out in one long array and records runs of indices into it, so the runs and the
 * uploaded buffer must come from the same Pack. Within a camera the order matters: opaque meshes,
 * rim-lit ones, shadows, see-through meshes, then glyphs and particles. A GL context must be
 * current for all of it except Pack and the PNG code.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/atomic_write.h"
#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/sprites.h"

namespace platform {
namespace {

// AppendInstance must write exactly this many floats, and DrawMeshRange reads them back with the
// same stride: 24 floats are 96 bytes per instance.
constexpr int kInstanceFloats = 24;  // model matrix, colour, flags (lit, fog, surface) and padding
// Meshes this small are merged on the CPU into one draw rather than instanced: a software
// rasteriser (and many phone drivers) pays a fixed cost per instance that dwarfs a few dozen
// vertices, while transforming them here costs far less.
constexpr size_t kBatchVertexLimit = 64;

// One vertex of the merged batch, already in world space. Colour and flags are bytes that GL
// scales to 0..1, and the field offsets are handed to GL in Build, so a change of layout here is
// followed there through offsetof, but a change of type is not.
struct BatchVertex {
    Vector3 position;
    Vector3 normal;
    uint8_t color[4];
    uint8_t flags[4];  // lit, fog, surface
};

// The standard sRGB decoding curve, with its straight piece near black. For example 0.5 gives
// (0.555 / 1.055) ^ 2.4, about 0.214.
float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Surfaces that need the special programs. Rim is not listed because Pack takes rim instances out
// before it asks this.
bool IsSpecial(Surface surface) { return surface == Surface::Gem || surface == Surface::Checker; }

// The surface kind as the shader reads it from either path: a byte scaled to 0..1.
float SurfaceFlag(Surface surface) { return static_cast<float>(surface) / 255.0f; }

// Adding 0.5 rounds to the nearest byte instead of cutting down: 0.5 becomes 128, and 1.0 becomes
// 255.5, which is cut to 255. The clamp keeps values outside 0..1 from wrapping round.
uint8_t Unorm(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// Texture units. The sampler uniforms are set to these numbers and the textures are bound under
// GL_TEXTURE0 plus the same number, so both sides have to use the constants.
constexpr GLuint kFontUnit = 0, kSpriteUnit = 1, kDepthUnit = 2;

// One corner of a shadow, glyph or particle quad. The mode travels with the vertex, so quads of
// different kinds share one buffer and one draw call.
struct EffectVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
    float mode;
    Vector2 edge;  // a soft rectangle's half size in uv units; uv runs from -edge to edge
};

// How far a block's shadow takes to fade out at its rim. [Units: world units]
constexpr float kShadowSoftness = 1.2f;

// Passed to the effect shader as a float in EffectVertex::mode, so the numbers are shared with the
// shader source and can't be renumbered here alone.
enum EffectMode : int { kFlat = 0, kDisc = 1, kSoftDisc = 2, kGlyph = 3, kGlyphOutline = 4, kSoftBox = 5 };

// The GL objects of one mesh. The vertex array remembers the index buffer and the per-vertex
// attributes; the per-instance attributes are pointed anew by DrawMeshRange.
struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

// A linked program with its uniform locations. One struct serves every program: a uniform that a
// program lacks has location -1, and GL silently ignores writes to -1, so BindCamera and
// BindLighting need not know which program they fill.
struct Program {
    GLuint id = 0;
    GLint viewProjection = -1, cameraPosition = -1, cameraForward = -1;
    GLint lightDirection = -1, lightColor = -1, ambient = -1, fogColor = -1, fog = -1;
    GLint screen = -1, clip = -1, hasDepth = -1, font = -1, sprites = -1, sceneDepth = -1, time = -1;
    GLint silhouette = -1, fogLinear = -1;

    // Needs id to hold a linked program. The locations belong to that one program and must be
    // looked up again if id changes.
    void Find() {
        viewProjection = glGetUniformLocation(id, "uViewProjection");
        cameraPosition = glGetUniformLocation(id, "uCameraPosition");
        cameraForward = glGetUniformLocation(id, "uCameraForward");
        lightDirection = glGetUniformLocation(id, "uLightDirection");
        lightColor = glGetUniformLocation(id, "uLightColor");
        ambient = glGetUniformLocation(id, "uAmbient");
        fogColor = glGetUniformLocation(id, "uFogColor");
        fog = glGetUniformLocation(id, "uFog");
        screen = glGetUniformLocation(id, "uScreen");
        clip = glGetUniformLocation(id, "uClip");
        hasDepth = glGetUniformLocation(id, "uHasDepth");
        font = glGetUniformLocation(id, "uFont");
        sprites = glGetUniformLocation(id, "uSprites");
        sceneDepth = glGetUniformLocation(id, "uSceneDepth");
        time = glGetUniformLocation(id, "uTime");
        silhouette = glGetUniformLocation(id, "uSilhouette");
        fogLinear = glGetUniformLocation(id, "uFogLinear");
    }
};

// Builds the programs (in order, into their targets) and finds their uniforms; false with the
// message of the first that fails, and none kept.
bool BuildInto(GlslDialect dialect, const std::vector<ProgramSource>& sources, Program* const targets[], std::string& error) {
    std::vector<GLuint> ids;
    if (!BuildPrograms(dialect, sources, ids, error)) return false;
    // ids runs parallel to sources, so targets must list its programs in the same order. On
    // failure the return above leaves the targets untouched.
    for (size_t i = 0; i < ids.size(); ++i) {
        targets[i]->id = ids[i];
        targets[i]->Find();
    }
    return true;
}

void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }
void SetVector3(GLint location, const Vector3& v) { glUniform3f(location, v.x, v.y, v.z); }

// Makes a square one-channel texture; null pixels reserve the storage without filling it. It stays
// bound to the active texture unit.
GLuint MakeTexture(int size, const uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of one-byte texels need not be a multiple of four bytes long, which is GL's default
    // assumption about row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // There are no mipmaps, and GL's default minifying filter expects them: without this line the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Records a float attribute in the bound vertex array, reading from whichever buffer is bound to
// GL_ARRAY_BUFFER at this moment, so both must be bound first. A divisor of 0 steps per vertex, 1
// per instance.
void AttribPointer(GLuint index, GLint size, GLsizei stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

}  // namespace

// All state behind GlRenderer: the GL objects it owns, which live as long as it does, and the
// per-frame lists, which Pack clears and refills. The lists are members so that their memory is
// reused from frame to frame.
struct GlRenderer::Impl {
    // The mesh programs come in two: plain and ground surfaces, and the special ones (gems,
    // the rim, checkers) that only a few pixels need.
    Program mesh, meshSpecial, depth, batch, batchGround, batchSpecial, batchDepth, effect, ui;
    // One vertex array and buffer pair holds the small meshes of all three batch programs;
    // UploadBatch refills it each frame.
    GLuint batchVao = 0, batchVertices = 0, batchIndices = 0;
    std::vector<BatchVertex> batchData;
    std::vector<uint32_t> batchIndexData;
    // The batch's triangles in three runs, one per program: plain, grounds, special surfaces.
    std::vector<uint32_t> groundIndexData, specialIndexData;
    // Where the runs inside batchIndexData end. With 36 plain, 6 ground and 72 special indices,
    // the grounds start at 36 and the special ones at 42; the special run goes on to the end and
    // needs no count of its own.
    size_t plainIndexCount = 0, groundIndexCount = 0;
    std::vector<GpuMesh> meshes;  // by mesh id
    // Shared by all meshes: it holds instanceData, and DrawMeshRange points a mesh's attributes at
    // the part it needs.
    GLuint instanceBuffer = 0;
    GLuint effectVao = 0, effectBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    GLuint fontTexture = 0, spriteTexture = 0;
    // The font atlas's version last uploaded; none before the first frame, whose texts are
    // still being prepared while the renderer is built: one upload of the atlas, not two.
    std::optional<uint64_t> fontVersion;
    GLuint depthFramebuffer = 0, depthTexture = 0;
    int depthWidth = 0, depthHeight = 0;
    // True only while the current camera has a depth texture of its own; DrawCamera resets it, so
    // one camera's depth is not used for the next.
    bool haveDepthTexture = false;
    GlslDialect dialect = GlslDialect::Desktop330;
    // Keeps a failed build from being tried and logged again on later frames.
    bool depthProgramsFailed = false;

    // Per frame.
    std::vector<float> instanceData;
    std::vector<std::pair<int, int>> opaqueRanges;  // per mesh id: first instance, count
    // Consecutive instances in instanceData that share a mesh and can go out in one instanced
    // draw. first counts instances, not floats or bytes.
    struct Run {
        int mesh, first, count;
    };
    std::vector<Run> transparentRuns;
    // Rim-lit meshes (the runner) go after everything else that is opaque: first as a flat
    // silhouette wherever something already drawn covers them, then normally. Drawn after the
    // rest, his own parts never count as covering him.
    std::vector<Run> rimRuns;
    // Points into the DrawList's instances, like special, byMesh and transparent. The pointers are
    // used only inside Pack; drawing works from the copied floats and the runs.
    std::vector<const MeshInstance*> rim;
    // Large meshes with a special surface, drawn instanced with the special program.
    std::vector<Run> specialRuns;
    std::vector<const MeshInstance*> special;
    std::vector<EffectVertex> effects;
    std::vector<std::vector<const MeshInstance*>> byMesh;
    // Depth along the first camera's view direction, and the instance it belongs to.
    std::vector<std::pair<float, const MeshInstance*>> transparent;
    Vector2 screen{1, 1};
    // Set by Draw and owned by its caller. The draw functions count into it unchecked, so they may
    // run only from within Draw.
    RenderStats* stats = nullptr;

    ~Impl();
    bool Build(GlslDialect dialect, std::string& error);
    bool EnsureDepthPrograms();
    void UploadMeshes();
    void UploadFont();
    void Pack(const DrawList& frame);
    void UploadInstances();
    void AppendInstance(const MeshInstance& instance);
    void AppendToBatch(const MeshInstance& instance, std::vector<uint32_t>& indices);
    void AppendRuns(std::vector<const MeshInstance*>& list, std::vector<Run>& runs, int& next);
    void UploadBatch();
    void DrawBatch();
    void DrawSpecialBatch();
    void DrawGroundBatch();
    void DrawBatchRange(size_t first, size_t count);
    void EnsureDepthTarget();
    void BindCamera(const Program& program, const CameraView& camera) const;
    void BindLighting(const Program& program, const DrawList& frame) const;
    void DrawMeshRange(int meshId, int first, int count);
    void DrawOpaque(const Program& program);
    void DrawRuns(const std::vector<Run>& runs);
    void DrawRim(const Program& program);
    void DepthPass(const CameraView& camera, GLint target);
    void DrawCamera(const DrawList& frame, const CameraView& camera, bool first, GLint target);
    void DrawEffects(const DrawList& frame, const CameraView& camera, int first, int count);
    void BuildShadowEffects(const DrawList& frame);
    void BuildOverlayEffects(const DrawList& frame);
    void DrawUi(const DrawList& frame);
};

// Also runs on an Impl whose Build failed half way: GL ignores the name 0 in these delete calls,
// so objects that were not made do no harm. The context that owns the objects must still be
// current.
GlRenderer::Impl::~Impl() {
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &batchVao);
    glDeleteBuffers(1, &batchVertices);
    glDeleteBuffers(1, &batchIndices);
    glDeleteVertexArrays(1, &effectVao);
    glDeleteBuffers(1, &effectBuffer);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiBuffer);
    glDeleteTextures(1, &fontTexture);
    glDeleteTextures(1, &spriteTexture);
    glDeleteFramebuffers(1, &depthFramebuffer);
    glDeleteTextures(1, &depthTexture);
    for (Program* p : {&mesh, &meshSpecial, &depth, &batch, &batchGround, &batchSpecial, &batchDepth, &effect, &ui}) glDeleteProgram(p->id);
}

// Makes the programs first and returns before creating anything else if one fails. The depth
// programs are left to EnsureDepthPrograms.
bool GlRenderer::Impl::Build(GlslDialect dialect, std::string& error) {
    this->dialect = dialect;
    // The defines go in front of the shared source, and the version line is put before them when
    // the program is built, since GLSL wants that line first.
    const std::string specialFragment = std::string("#define SPECIAL_SURFACES 1\n") + shaders::kMeshFragment;
    const std::string groundFragment = std::string("#define GROUND_SURFACE 1\n") + shaders::kMeshFragment;
    const std::string groundVertex = std::string("#define GROUND_SURFACE 1\n") + shaders::kBatchVertex;
    const std::vector<ProgramSource> sources = {
        {"mesh", shaders::kMeshVertex, shaders::kMeshFragment},
        {"mesh special", shaders::kMeshVertex, specialFragment},
        {"batch special", shaders::kBatchVertex, specialFragment},
        {"batch ground", groundVertex, groundFragment},
        {"batch", shaders::kBatchVertex, shaders::kMeshFragment},
        {"effect", shaders::kEffectVertex, shaders::kEffectFragment},
        {"ui", shaders::kUiVertex, shaders::kUiFragment},
    };
    // Matched to sources by position, not by name: a program added or moved above has to be added
    // or moved here too.
    Program* const targets[] = {&mesh, &meshSpecial, &batchSpecial, &batchGround, &batch, &effect, &ui};
    if (!BuildInto(dialect, sources, targets, error)) return false;

    glGenVertexArrays(1, &batchVao);
    glGenBuffers(1, &batchVertices);
    glGenBuffers(1, &batchIndices);
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertices);
    // The index buffer binding is stored in the vertex array, so binding batchVao later brings
    // batchIndices with it. The GL_ARRAY_BUFFER binding is not stored; only the pointers set below
    // remember their buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndices);
    const auto batchStride = static_cast<GLsizei>(sizeof(BatchVertex));
    AttribPointer(0, 3, batchStride, offsetof(BatchVertex, position), 0);
    AttribPointer(1, 3, batchStride, offsetof(BatchVertex, normal), 0);
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reads as 1.0 in the shader. For the flags below this makes a surface
    // number n arrive as n / 255, the same value SurfaceFlag puts into the instanced path.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, batchStride, reinterpret_cast<const void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, batchStride, reinterpret_cast<const void*>(offsetof(BatchVertex, flags)));

    glGenBuffers(1, &instanceBuffer);
    UploadMeshes();

    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectBuffer);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    const auto effectStride = static_cast<GLsizei>(sizeof(EffectVertex));
    AttribPointer(0, 3, effectStride, offsetof(EffectVertex, position), 0);
    AttribPointer(1, 2, effectStride, offsetof(EffectVertex, uv), 0);
    AttribPointer(2, 4, effectStride, offsetof(EffectVertex, color), 0);
    AttribPointer(3, 1, effectStride, offsetof(EffectVertex, mode), 0);
    AttribPointer(4, 2, effectStride, offsetof(EffectVertex, edge), 0);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiBuffer);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    const auto uiStride = static_cast<GLsizei>(sizeof(UiVertex));
    AttribPointer(0, 2, uiStride, offsetof(UiVertex, position), 0);
    AttribPointer(1, 2, uiStride, offsetof(UiVertex, uv), 0);
    AttribPointer(2, 4, uiStride, offsetof(UiVertex, color), 0);
    AttribPointer(3, 4, uiStride, offsetof(UiVertex, shape), 0);
    glBindVertexArray(0);

    // Only reserves the storage. UploadFont fills it in the first Draw, because fontVersion is
    // still empty then.
    fontTexture = MakeTexture(FontAtlas::kAtlasSize, nullptr);
    spriteTexture = MakeTexture(SpriteAtlas::kAtlasSize, SpriteAtlas::Shared().pixels().data());
    return true;
}

// The depth pass's programs, built the first time a camera asks for a depth texture: none of
// the game's cameras does, and every program built at the start delays the first picture.
bool GlRenderer::Impl::EnsureDepthPrograms() {
    // BuildInto sets both ids or neither, so this holds from the first successful build on.
    if (depth.id && batchDepth.id) return true;
    if (depthProgramsFailed) return false;
    const std::vector<ProgramSource> sources = {
        {"depth", shaders::kMeshVertex, shaders::kDepthFragment},
        {"batch depth", shaders::kBatchVertex, shaders::kDepthFragment},
    };
    Program* const targets[] = {&depth, &batchDepth};
    std::string error;
    if (BuildInto(dialect, sources, targets, error)) return true;
    // Drawn without it from here on (soft particles lose their fade), said once.
    depthProgramsFailed = true;
    Log::Error("the scene's depth texture is not drawn: " + error);
    return false;
}

// Puts each primitive mesh into buffers of its own, once. Draws look meshes up by Mesh::id, so
// PrimitiveMeshes has to give them in id order, starting at 0.
void GlRenderer::Impl::UploadMeshes() {
    for (const Mesh* source : PrimitiveMeshes()) {
        GpuMesh m;
        std::vector<float> interleaved;
        for (size_t i = 0; i < source->positions.size(); ++i) {
            const Vector3& p = source->positions[i];
            const Vector3& n = source->normals[i];
            // Position and normal side by side, six floats or 24 bytes a vertex, which are the
            // stride and the 12-byte offset given below. A mesh needs as many normals as
            // positions.
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        AttribPointer(0, 3, 6 * sizeof(float), 0, 0);
        AttribPointer(1, 3, 6 * sizeof(float), 3 * sizeof(float), 0);
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        // Indices are 16 bits wide here, and DrawMeshRange draws with GL_UNSIGNED_SHORT to match;
        // the merged batch uses 32 bits.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->indices.size() * sizeof(uint16_t)),
                     source->indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(source->indices.size());
        meshes.push_back(m);
    }
    // With no vertex array bound, a later index buffer binding can't replace the one stored in the
    // last mesh.
    glBindVertexArray(0);
}

void GlRenderer::Impl::UploadFont() {
    const FontAtlas& atlas = FontAtlas::Shared();
    // The atlas changes its version when its pixels change hands, so most frames stop here without
    // touching GL.
    if (fontVersion && atlas.version() == *fontVersion) return;
    fontVersion = atlas.version();
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Overwrites the whole texture in the storage MakeTexture reserved, so the atlas size has to
    // stay kAtlasSize.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data());
}

void GlRenderer::Impl::AppendInstance(const MeshInstance& instance) {
    // The matrix is read as 16 floats in a row, column by column, which is the order the four
    // column attributes in DrawMeshRange expect.
    const float* m = &instance.world[0][0];
    instanceData.insert(instanceData.end(), m, m + 16);
    const Color& c = instance.color;
    // Colour fills attribute 6 and the flags attribute 7. The last 0 is padding that brings the
    // instance to kInstanceFloats.
    instanceData.insert(instanceData.end(), {c.r, c.g, c.b, c.a, instance.lit ? 1.0f : 0.0f, instance.fog ? 1.0f : 0.0f,
                                             SurfaceFlag(instance.surface), 0});
}

// Opaque instances: small meshes merged into one batch, larger ones grouped by mesh for one
// instanced call each; see-through ones sorted far to near from the first camera and drawn in
// runs of the same mesh. CPU only: the buffers go to GL in UploadInstances.
void GlRenderer::Impl::Pack(const DrawList& frame) {
    instanceData.clear();
    batchData.clear();
    batchIndexData.clear();
    specialIndexData.clear();
    groundIndexData.clear();
    opaqueRanges.assign(meshes.size(), {0, 0});
    transparentRuns.clear();
    rimRuns.clear();
    rim.clear();
    specialRuns.clear();
    special.clear();
    byMesh.resize(meshes.size());
    for (auto& list : byMesh) list.clear();
    transparent.clear();
    // Only the first camera decides the see-through order; further cameras draw the same runs in
    // that same order.
    const CameraView* eye = frame.cameras.empty() ? nullptr : &frame.cameras.front();
    for (const MeshInstance& instance : frame.instances) {
        if (!instance.mesh) continue;
        // Tested before the surface, so a see-through instance goes to the sorted list whatever
        // its surface and is drawn by the plain mesh program.
        if (instance.color.a < 0.999f) {
            // Distance along the view direction, not straight-line distance: from an eye at the
            // origin looking down +z, an object at (3, 0, 8) has depth 8. Without a camera all
            // depths are 0, and the stable sort keeps the list's order.
            const float depth = eye ? glm::dot(Vector3(instance.world[3]) - eye->position, eye->forward) : 0;
            transparent.emplace_back(depth, &instance);
        } else if (instance.surface == Surface::Rim) {
            rim.push_back(&instance);
        } else if (instance.mesh->positions.size() <= kBatchVertexLimit) {
            AppendToBatch(instance, IsSpecial(instance.surface)              ? specialIndexData
                                    : instance.surface == Surface::Ground ? groundIndexData
                                                                          : batchIndexData);
        } else if (IsSpecial(instance.surface)) {
            special.push_back(&instance);
        } else {
            byMesh[static_cast<size_t>(instance.mesh->id)].push_back(&instance);
        }
    }
    // The index of the next instance in instanceData. It has to grow by one with every
    // AppendInstance, or the ranges would point at the wrong instances. Lists of 3, 0 and 2
    // instances give {0, 3}, {3, 0} and {3, 2}, and next ends at 5.
    int next = 0;
    for (size_t id = 0; id < byMesh.size(); ++id) {
        opaqueRanges[id] = {next, static_cast<int>(byMesh[id].size())};
        for (const MeshInstance* instance : byMesh[id]) AppendInstance(*instance);
        next += static_cast<int>(byMesh[id].size());
    }
    AppendRuns(rim, rimRuns, next);
    AppendRuns(special, specialRuns, next);
    // Both counts are taken before the ground and special indices are appended, while
    // batchIndexData still holds only the plain ones.
    plainIndexCount = batchIndexData.size();
    groundIndexCount = groundIndexData.size();
    batchIndexData.insert(batchIndexData.end(), groundIndexData.begin(), groundIndexData.end());
    batchIndexData.insert(batchIndexData.end(), specialIndexData.begin(), specialIndexData.end());
    // Far to near, because blending needs what lies behind to be drawn first. Stable, so instances
    // at equal depth don't swap places between frames and flicker.
    std::stable_sort(transparent.begin(), transparent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, instance] : transparent) {
        // Joins only neighbours of the sorted order: meshes A A B A become three runs. Joining the
        // last A to the first two would draw it before B and undo the sorting.
        if (transparentRuns.empty() || transparentRuns.back().mesh != instance->mesh->id) {
            transparentRuns.push_back({instance->mesh->id, next, 0});
        }
        ++transparentRuns.back().count;
        AppendInstance(*instance);
        ++next;
    }
}

// The instances grouped by mesh, each group one run of consecutive instances.
void GlRenderer::Impl::AppendRuns(std::vector<const MeshInstance*>& list, std::vector<Run>& runs, int& next) {
    std::stable_sort(list.begin(), list.end(), [](const MeshInstance* a, const MeshInstance* b) { return a->mesh->id < b->mesh->id; });
    for (const MeshInstance* instance : list) {
        if (runs.empty() || runs.back().mesh != instance->mesh->id) runs.push_back({instance->mesh->id, next, 0});
        ++runs.back().count;
        AppendInstance(*instance);
        ++next;
    }
}

// Sends everything Pack produced to GL, once per frame for all cameras. Giving the buffers new
// storage through glBufferData lets the driver keep the old contents for draws still under way.
void GlRenderer::Impl::UploadInstances() {
    UploadBatch();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);
}

// The instance's vertices in world space; normals go through the inverse transpose of the
// model matrix, which for rotation times scale is the matrix divided by its squared scales.
void GlRenderer::Impl::AppendToBatch(const MeshInstance& instance, std::vector<uint32_t>& indices) {
    const Mesh& m = *instance.mesh;
    const Matrix4& world = instance.world;
    const glm::mat3 axes(world);
    const Vector3 squared(glm::dot(axes[0], axes[0]), glm::dot(axes[1], axes[1]), glm::dot(axes[2], axes[2]));
    // Dividing by the squared scale and then multiplying by the axes leaves one division by the
    // scale: with a scale of 2 along x, a normal of 1 becomes 1 / 4 * 2 = 0.5. The lower bound
    // avoids dividing by zero for a mesh flattened to no thickness. The result is not brought to
    // unit length here.
    const Vector3 inverseSquared = 1.0f / glm::max(squared, Vector3(1e-8f));
    // Where this instance's vertices begin in the batch; taken before they are added.
    const auto base = static_cast<uint32_t>(batchData.size());
    BatchVertex v;
    v.color[0] = Unorm(instance.color.r);
    v.color[1] = Unorm(instance.color.g);
    v.color[2] = Unorm(instance.color.b);
    // Only instances with an alpha of at least 0.999 get here, so they are written as fully
    // opaque.
    v.color[3] = 255;
    v.flags[0] = instance.lit ? 255 : 0;
    v.flags[1] = instance.fog ? 255 : 0;
    v.flags[2] = static_cast<uint8_t>(instance.surface);
    v.flags[3] = 0;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        v.position = Vector3(world * Vector4(m.positions[i], 1));
        v.normal = axes * (m.normals[i] * inverseSquared);
        batchData.push_back(v);
    }
    // Shifts the mesh's own indices to its place in the batch: with base 100, index 3 becomes 103.
    // The sum is 32 bits wide, as the whole batch may pass the 65535 a 16-bit index can reach.
    for (const uint16_t index : m.indices) indices.push_back(base + index);
}

void GlRenderer::Impl::UploadBatch() {
    // Must come first: the GL_ELEMENT_ARRAY_BUFFER upload below goes to the index buffer stored in
    // the bound vertex array, and with another one bound it would overwrite a mesh's indices.
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchData.size() * sizeof(BatchVertex)), batchData.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndexData.size() * sizeof(uint32_t)),
                 batchIndexData.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

// first and count are in indices; GL wants the start in bytes, so index 42 becomes offset 168. The
// caller chooses the program beforehand.
void GlRenderer::Impl::DrawBatchRange(size_t first, size_t count) {
    if (count == 0) return;
    glBindVertexArray(batchVao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    ++stats->drawCalls;
}

void GlRenderer::Impl::DrawBatch() { DrawBatchRange(0, plainIndexCount); }
void GlRenderer::Impl::DrawGroundBatch() { DrawBatchRange(plainIndexCount, groundIndexCount); }
void GlRenderer::Impl::DrawSpecialBatch() {
    const size_t first = plainIndexCount + groundIndexCount;
    DrawBatchRange(first, batchIndexData.size() - first);
}

// Draws count instances of a mesh, starting at instance first of the shared buffer, with the
// program in use. Neither GL 3.30 nor WebGL2 can start an instanced draw at a given instance, so
// the attribute pointers are moved instead: first = 5 starts 480 bytes in.
void GlRenderer::Impl::DrawMeshRange(int meshId, int first, int count) {
    if (count <= 0) return;
    const GpuMesh& m = meshes[static_cast<size_t>(meshId)];
    glBindVertexArray(m.vao);
    // The vertex array doesn't restore this binding, and the pointers set below take their buffer
    // from it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    const size_t base = static_cast<size_t>(first) * stride;
    // A matrix attribute takes four locations, one per column: 2 to 5, at offsets 0, 16, 32 and 48
    // bytes.
    for (GLuint column = 0; column < 4; ++column) AttribPointer(2 + column, 4, stride, base + column * 4 * sizeof(float), 1);
    AttribPointer(6, 4, stride, base + 16 * sizeof(float), 1);
    AttribPointer(7, 4, stride, base + 20 * sizeof(float), 1);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
    ++stats->drawCalls;
}

// Draws the larger plain meshes with whatever program the caller has in use. Meshes without
// instances have a count of 0 and cost no draw call.
void GlRenderer::Impl::DrawOpaque(const Program&) {
    for (size_t id = 0; id < opaqueRanges.size(); ++id) {
        DrawMeshRange(static_cast<int>(id), opaqueRanges[id].first, opaqueRanges[id].second);
    }
}

void GlRenderer::Impl::DrawRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) DrawMeshRange(run.mesh, run.first, run.count);
}

// Where the scene already drawn is nearer than the rim-lit meshes, they show through as a
// see-through silhouette; then they are drawn as usual over whatever is behind them.
void GlRenderer::Impl::DrawRim(const Program& program) {
    if (rimRuns.empty()) return;
    // Passes only where the stored depth is nearer, so just the covered parts of the meshes are
    // painted. This needs the depth of all other opaque meshes to be in place already.
    glDepthFunc(GL_GREATER);
    // The silhouette must not write depth: its farther values would replace those of the object in
    // front, and the normal draw below would then show through it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Goes to the program in use, so program must be the one last given to glUseProgram. It is set
    // back to 0 below for the normal draw and for the next camera.
    glUniform1f(program.silhouette, 1);
    DrawRuns(rimRuns);
    glUniform1f(program.silhouette, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Back to the state DrawCamera set up, which the normal draw here and the passes after it rely
    // on.
    glDepthFunc(GL_LEQUAL);
    DrawRuns(rimRuns);
}

// The program must already be in use, since glUniform calls write to the current program; the same
// holds for BindLighting. The matrices multiply column vectors, so the view is applied first and
// the projection second.
void GlRenderer::Impl::BindCamera(const Program& program, const CameraView& camera) const {
    const Matrix4 viewProjection = camera.projection * camera.view;
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    SetVector3(program.cameraPosition, camera.position);
    SetVector3(program.cameraForward, camera.forward);
}

void GlRenderer::Impl::BindLighting(const Program& program, const DrawList& frame) const {
    const LightingState& lighting = frame.lighting;
    glUniform1f(program.time, frame.time);
    SetVector3(program.lightDirection, lighting.lightDirection);
    SetColor3(program.lightColor, lighting.lightColor);
    SetColor3(program.ambient, lighting.ambient);
    SetColor3(program.fogColor, lighting.fogColor);
    const Color& f = lighting.fogColor;
    // The fog colour in linear light, worked out once here instead of at every pixel.
    glUniform3f(program.fogLinear, SrgbToLinear(f.r), SrgbToLinear(f.g), SrgbToLinear(f.b));
    // Keeps the fog's end above its start even if the two are equal or swapped: a start and end of
    // 10 are sent as 10 and 10.001. The third value switches the fog on or off.
    glUniform3f(program.fog, lighting.fogStart, std::max(lighting.fogEnd, lighting.fogStart + 1e-3f), lighting.fog ? 1.0f : 0.0f);
}

// Makes the depth texture and its framebuffer when first needed, and gives the texture new storage
// when the screen size changes. When it does either, it leaves its own framebuffer bound;
// DepthPass goes back to the target afterwards.
void GlRenderer::Impl::EnsureDepthTarget() {
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    if (depthFramebuffer && w == depthWidth && h == depthHeight) return;
    if (!depthFramebuffer) {
        glGenFramebuffers(1, &depthFramebuffer);
        glGenTextures(1, &depthTexture);
    }
    depthWidth = w;
    depthHeight = h;
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
}

// The depth texture a camera asked for: the opaque scene's depth, drawn before the colour pass.
void GlRenderer::Impl::DepthPass(const CameraView& camera, GLint target) {
    EnsureDepthTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Only depth is wanted from this pass. The mask is global state, so it has to be opened again
    // below or the colour pass would draw nothing.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(depth.id);
    BindCamera(depth, camera);
    // The same opaque sets as in the colour pass, rim and special ones included. See-through
    // meshes and effects are left out.
    DrawOpaque(depth);
    DrawRuns(rimRuns);
    DrawRuns(specialRuns);
    glUseProgram(batchDepth.id);
    BindCamera(batchDepth, camera);
    DrawBatch();
    DrawGroundBatch();
    DrawSpecialBatch();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The target is whatever framebuffer the caller of Draw had bound, not necessarily the
    // window's, which is why it is handed down as a number.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    haveDepthTexture = true;
}

namespace {

// Appends two triangles, six vertices, for the parallelogram that starts at corner. u runs along
// right and v along up, both given at full length. Effects are drawn without culling, so either
// side may face the camera.
void Quad(std::vector<EffectVertex>& out, const Vector3& corner, const Vector3& right, const Vector3& up, Vector2 uvMin,
          Vector2 uvMax, const Color& color, float mode, Vector2 edge = {0, 0}) {
    const EffectVertex a{corner, uvMin, color, mode, edge};
    const EffectVertex b{corner + right, {uvMax.x, uvMin.y}, color, mode, edge};
    const EffectVertex c{corner + right + up, uvMax, color, mode, edge};
    const EffectVertex d{corner + up, {uvMin.x, uvMax.y}, color, mode, edge};
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

void GlRenderer::Impl::BuildShadowEffects(const DrawList& frame) {
    for (const ShadowBlob& blob : frame.shadows) {
        const Color shade(0.05f, 0.06f, 0.12f, blob.alpha);
        // across and along are half extents, so the quad starts one of each before the centre and
        // is twice as long both ways.
        const Vector3 corner = blob.center - blob.across - blob.along;
        if (!blob.box) {
            Quad(effects, corner, blob.across * 2.0f, blob.along * 2.0f, {0, 0}, {1, 1}, shade, kDisc);
            continue;
        }
        // In units of the softness, so the rim fades over the same distance on any size of block.
        const Vector2 edge(glm::length(blob.across) / kShadowSoftness, glm::length(blob.along) / kShadowSoftness);
        Quad(effects, corner, blob.across * 2.0f, blob.along * 2.0f, -edge, edge, shade, kSoftBox, edge);
    }
}

void GlRenderer::Impl::BuildOverlayEffects(const DrawList& frame) {
    // Light letters get a dark rim first, so a white "x2" reads on a pale tile.
    for (const WorldGlyph& g : frame.glyphs) {
        // Weighted brightness of the letter: white gives 1 and gets the rim, while anything up to
        // 0.5 is dark enough to go without.
        if (0.299f * g.color.r + 0.587f * g.color.g + 0.114f * g.color.b <= 0.5f) continue;
        Quad(effects, g.origin, g.right, g.up, g.uvMin, g.uvMax, Color(0.12f, 0.13f, 0.22f, 0.6f * g.color.a), kGlyphOutline);
    }
    // A second loop, so that all rims lie before all letters in the buffer and no rim is painted
    // over a neighbouring letter.
    for (const WorldGlyph& g : frame.glyphs) Quad(effects, g.origin, g.right, g.up, g.uvMin, g.uvMax, g.color, kGlyph);
    for (const WorldQuad& q : frame.particles) {
        // A particle's right and up are half extents from its centre, unlike a glyph's, which are
        // full lengths from its origin.
        Quad(effects, q.center - q.right - q.up, q.right * 2.0f, q.up * 2.0f, {0, 0}, {1, 1}, q.color,
             q.round ? kSoftDisc : kFlat);
    }
}

// Draws part of the effect buffer; first and count are in vertices, six to a quad. DrawCamera must
// have uploaded the effects and set the blending before.
void GlRenderer::Impl::DrawEffects(const DrawList& frame, const CameraView& camera, int first, int count) {
    if (count <= 0) return;
    glUseProgram(effect.id);
    BindCamera(effect, camera);
    BindLighting(effect, frame);
    glUniform2f(effect.screen, screen.x, screen.y);
    glUniform2f(effect.clip, camera.nearClip, camera.farClip);
    glUniform1f(effect.hasDepth, haveDepthTexture ? 1.0f : 0.0f);
    glUniform1i(effect.font, static_cast<GLint>(kFontUnit));
    glUniform1i(effect.sceneDepth, static_cast<GLint>(kDepthUnit));
    glBindVertexArray(effectVao);
    glDrawArrays(GL_TRIANGLES, first, count);
    ++stats->drawCalls;
}

void GlRenderer::Impl::DrawCamera(const DrawList& frame, const CameraView& camera, bool first, GLint target) {
    haveDepthTexture = false;
    // Before the clear below, because the depth pass switches framebuffers and returns to the
    // target at its end.
    if (camera.wantsDepthTexture && EnsureDepthPrograms()) DepthPass(camera, target);
    glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1);
    // Later cameras draw over the picture of the earlier ones, so they clear depth only: their
    // scene is not hidden by nearer things from the camera before.
    glClear(first ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    glUseProgram(mesh.id);
    BindCamera(mesh, camera);
    BindLighting(mesh, frame);
    DrawOpaque(mesh);
    glUseProgram(batch.id);
    BindCamera(batch, camera);
    BindLighting(batch, frame);
    DrawBatch();
    glUseProgram(batchGround.id);
    BindCamera(batchGround, camera);
    BindLighting(batchGround, frame);
    DrawGroundBatch();
    glUseProgram(batchSpecial.id);
    BindCamera(batchSpecial, camera);
    BindLighting(batchSpecial, frame);
    DrawSpecialBatch();
    glUseProgram(meshSpecial.id);
    BindCamera(meshSpecial, camera);
    BindLighting(meshSpecial, frame);
    DrawRuns(specialRuns);
    // Last of the opaque draws, as the silhouette compares against their depth. It uses the
    // program, camera and lighting set just above for the special runs.
    DrawRim(meshSpecial);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are tested against the opaque depth but don't write their own, so a near one
    // can't cut out another drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (haveDepthTexture) {
        glActiveTexture(GL_TEXTURE0 + kDepthUnit);
        glBindTexture(GL_TEXTURE_2D, depthTexture);
    }
    effects.clear();
    BuildShadowEffects(frame);
    // Splits the one buffer in two: with two shadows it is 12, and glyphs and particles start at
    // vertex 12. Both parts are uploaded together and drawn separately, with the see-through
    // meshes between them.
    const int shadowCount = static_cast<int>(effects.size());
    BuildOverlayEffects(frame);
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects.size() * sizeof(EffectVertex)), effects.data(),
                 GL_STREAM_DRAW);
    DrawEffects(frame, camera, 0, shadowCount);

    if (!transparentRuns.empty()) {
        // A program keeps its uniforms, so the camera and lighting bound to mesh earlier in this
        // call still hold.
        glUseProgram(mesh.id);
        // Flat quads show both sides, but a see-through mesh with its back faces drawn would blend
        // with itself.
        glEnable(GL_CULL_FACE);
        for (const Run& run : transparentRuns) DrawMeshRange(run.mesh, run.first, run.count);
        glDisable(GL_CULL_FACE);
    }
    DrawEffects(frame, camera, shadowCount, static_cast<int>(effects.size()) - shadowCount);
    // glClear obeys the depth mask, and the next camera clears before it sets the mask, so leaving
    // it off would keep the old depth.
    glDepthMask(GL_TRUE);
}

// Runs once, after all cameras, with the depth test off, so the UI covers the scene. The frame's
// vertices are uploaded as they are: every three make a triangle, and later ones lie on top.
void GlRenderer::Impl::DrawUi(const DrawList& frame) {
    if (frame.ui.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui.id);
    glUniform2f(ui.screen, screen.x, screen.y);
    glUniform1i(ui.font, static_cast<GLint>(kFontUnit));
    glUniform1i(ui.sprites, static_cast<GLint>(kSpriteUnit));
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.ui.size() * sizeof(UiVertex)), frame.ui.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(frame.ui.size()));
    ++stats->drawCalls;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(GlslDialect dialect, std::string& error) {
    auto impl = std::make_unique<Impl>();
    // If Build fails, impl goes out of scope here and its destructor frees what had been made;
    // error holds the reason.
    if (!impl->Build(dialect, error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because the unique_ptr's destructor needs to know
// how to delete it.
GlRenderer::~GlRenderer() = default;

// The CPU part alone, without any GL call. Draw packs the frame again itself, so this isn't needed
// before it.
void GlRenderer::Pack(const DrawList& frame) { impl_->Pack(frame); }

void GlRenderer::Draw(const DrawList& frame, RenderStats& stats) {
    Impl& r = *impl_;
    r.stats = &stats;
    // At least one pixel each way, so a minimised window doesn't give an empty viewport or a depth
    // texture without size.
    r.screen = glm::max(frame.screenSize, Vector2(1, 1));
    GLint target = 0;
    // Remembers where the caller wants the picture, a RenderTarget or the window, so the depth
    // pass can return there.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, static_cast<GLsizei>(r.screen.x), static_cast<GLsizei>(r.screen.y));
    // The game's axes are left-handed, so outward faces wind clockwise on the screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    r.UploadFont();
    glActiveTexture(GL_TEXTURE0 + kFontUnit);
    glBindTexture(GL_TEXTURE_2D, r.fontTexture);
    glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
    glBindTexture(GL_TEXTURE_2D, r.spriteTexture);
    r.Pack(frame);
    r.UploadInstances();

    // Without a camera nothing else would clear the target, and the UI would be drawn over the
    // previous picture.
    if (frame.cameras.empty()) {
        const Color& sky = frame.lighting.fogColor;
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.cameras.size(); ++i) r.DrawCamera(frame, frame.cameras[i], i == 0, target);
    r.DrawUi(frame);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

// ---- pictures ----

Color Pixels::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

// Reads from the lower left corner of the framebuffer bound for reading, and waits until the
// drawing into it is done. The sizes are widened before multiplying, so a large picture doesn't
// overflow an int; they must not be negative.
Pixels ReadPixels(int width, int height) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    return pixels;
}

// Blocks until the GPU has carried out all commands given so far.
void FinishDrawing() { glFinish(); }

bool WritePng(const std::filesystem::path& file, const Pixels& pixels, std::string& error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = file.string() + ": nothing to write (an empty picture)";
        return false;
    }
    const int stride = pixels.width * 4;
    std::vector<uint8_t> opaque = pixels.rgba;
    // The alpha left in the framebuffer is a by-product of blending and would make parts of the
    // PNG see-through. It is changed in a copy, so the caller's pixels stay as they were.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // GL's rows run bottom-up; a PNG's top-down: write from the last row with a negative stride.
    const uint8_t* last = opaque.data() + static_cast<size_t>(pixels.height - 1) * static_cast<size_t>(stride);
    // Encoded in memory and then written whole: stbi_write_png does not check its writes, and a
    // full disk would leave a cut PNG behind a report of success.
    std::string png;
    // Called by the encoder with finished bytes; context is the png string passed below. It
    // captures nothing, so it converts to the plain function pointer the library takes.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, pixels.width, pixels.height, 4, last, -stride)) {
        error = file.string() + ": cannot encode the PNG";
        return false;
    }
    return WriteFileAtomically(file, png, &error);
}

// Makes an offscreen framebuffer with colour and depth and leaves it bound, so drawing can follow
// at once. On failure the half-made target is destroyed on return, which frees its GL objects.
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
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "an offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) + " is not complete";
        return nullptr;
    }
    return target;
}

// If the framebuffer is still bound in the current context, GL falls back to the default one when
// it is deleted.
RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

// Binds the target for reading and drawing alike and leaves it bound, so later draws go into it
// until something else is bound.
Pixels RenderTarget::Read() const {
    Bind();
    return ReadPixels(width_, height_);
}

}  // namespace platform

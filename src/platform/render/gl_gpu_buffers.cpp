/*
 * Owns the GL objects behind the renderer's draws and streams each frame's packed data into them.
 * Create must come first with a context current, since the uploads and draws reuse the vertex
 * arrays, buffers and textures it makes. After that, UploadPack replaces the instance and batch
 * data, and DrawMeshRange and DrawBatchRange draw slices of it. The batch, effect and UI layouts
 * are recorded once in their vertex arrays, while the per-instance attributes are pointed afresh
 * at each instanced draw. Draws add to the counter behind stats, which must be set before the
 * first of them.
 */
#include "platform/render/gl_gpu_buffers.h"

#include "platform/render/font.h"
#include "platform/render/render_system.h"
#include "platform/render/sprites.h"

namespace platform {
namespace {

// Makes a square one-channel texture. Null pixels reserve the storage with undefined contents, to
// be filled later.
GLuint MakeTexture(int size, const uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed one byte a texel; the default alignment of 4 would skew the picture whenever
    // the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Records the layout in the bound vertex array together with whatever buffer is bound to
// GL_ARRAY_BUFFER, so both must be bound beforehand. Divisor 0 steps per vertex, 1 per instance.
void AttribPointer(GLuint index, GLint size, GLsizei stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

// Normalised, so 255 reaches the shader as 1.0 and a surface byte of 3 as 3/255, the same value
// the instanced path stores as a float.
void BytesPointer(GLuint index, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

// Needs the context still current. Names still 0, as when Create never ran, are silently ignored
// by the glDelete calls.
GpuBuffers::~GpuBuffers() {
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
}

void GpuBuffers::Create() {
    glGenVertexArrays(1, &batchVao);
    glGenBuffers(1, &batchVertices);
    glGenBuffers(1, &batchIndices);
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertices);
    // The index buffer binding is part of the vertex array's state, which is why UploadPack and
    // DrawBatchRange need to bind just batchVao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndices);
    const auto batchStride = static_cast<GLsizei>(sizeof(BatchVertex));
    AttribPointer(0, 3, batchStride, offsetof(BatchVertex, position), 0);
    AttribPointer(1, 3, batchStride, offsetof(BatchVertex, normal), 0);
    BytesPointer(2, batchStride, offsetof(BatchVertex, color));
    BytesPointer(3, batchStride, offsetof(BatchVertex, flags));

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

    // Storage alone; UploadFont fills it.
    fontTexture = MakeTexture(FontAtlas::kAtlasSize, nullptr);
    spriteTexture = MakeTexture(SpriteAtlas::kAtlasSize, SpriteAtlas::Shared().pixels().data());
}

// Meshes are stored in the order PrimitiveMeshes lists them and looked up by mesh id, so a mesh's
// id must equal its place in that list.
void GpuBuffers::UploadMeshes() {
    for (const Mesh* source : PrimitiveMeshes()) {
        GpuMesh m;
        std::vector<float> interleaved;
        for (size_t i = 0; i < source->positions.size(); ++i) {
            const Vector3& p = source->positions[i];
            const Vector3& n = source->normals[i];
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
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->indices.size() * sizeof(uint16_t)),
                     source->indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(source->indices.size());
        meshes.push_back(m);
    }
    // Unbinding keeps a later index buffer binding from being recorded into the last mesh's vertex
    // array.
    glBindVertexArray(0);
}

void GpuBuffers::UploadFont() {
    const FontAtlas& atlas = FontAtlas::Shared();
    // An empty fontVersion_ forces the first upload, whatever the atlas's version number is.
    if (fontVersion_ && atlas.version() == *fontVersion_) return;
    fontVersion_ = atlas.version();
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data());
}

void GpuBuffers::UploadPack(const FramePack& pack) {
    glBindVertexArray(batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, batchVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pack.batchVertices.size() * sizeof(BatchVertex)),
                 pack.batchVertices.data(), GL_STREAM_DRAW);
    // Goes to batchIndices through the bound batchVao, so this has to come before the unbinding
    // below.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pack.batchIndices.size() * sizeof(uint32_t)),
                 pack.batchIndices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pack.instances.size() * sizeof(float)), pack.instances.data(),
                 GL_STREAM_DRAW);
}

// Replacing the contents keeps the buffer's name, so the pointers recorded in effectVao stay valid
// at any size.
void GpuBuffers::UploadEffects(const std::vector<EffectVertex>& effects) {
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects.size() * sizeof(EffectVertex)), effects.data(),
                 GL_STREAM_DRAW);
}

// Leaves uiVao bound.
void GpuBuffers::UploadUi(const std::vector<UiVertex>& ui) {
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.size() * sizeof(UiVertex)), ui.data(), GL_STREAM_DRAW);
}

// Remakes the texture's storage when the size changes, keeping the same names. That path leaves
// depthFramebuffer bound, while the early return leaves the binding alone, so callers bind what
// they need themselves.
void GpuBuffers::EnsureDepthTarget(int width, int height) {
    if (depthFramebuffer && width == depthWidth && height == depthHeight) return;
    if (!depthFramebuffer) {
        glGenFramebuffers(1, &depthFramebuffer);
        glGenTextures(1, &depthTexture);
    }
    depthWidth = width;
    depthHeight = height;
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Blending neighbouring depths across an edge would give a distance where no surface lies.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
}

// Selects the first instance by moving the attribute pointers, with no need for a base-instance
// draw call. The id is not range-checked, so it must be below meshes.size().
void GpuBuffers::DrawMeshRange(int meshId, int first, int count) {
    if (count <= 0) return;
    const GpuMesh& m = meshes[static_cast<size_t>(meshId)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    // An instance takes 24 floats, or 96 bytes: for first = 3 the base is 288, the matrix columns
    // start at 288, 304, 320 and 336, the colour at 352 and the flags at 368.
    const size_t base = static_cast<size_t>(first) * stride;
    for (GLuint column = 0; column < 4; ++column) AttribPointer(2 + column, 4, stride, base + column * 4 * sizeof(float), 1);
    AttribPointer(6, 4, stride, base + 16 * sizeof(float), 1);
    AttribPointer(7, 4, stride, base + 20 * sizeof(float), 1);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
    ++stats->drawCalls;
}

void GpuBuffers::DrawRuns(const std::vector<InstanceRun>& runs) {
    for (const InstanceRun& run : runs) DrawMeshRange(run.mesh, run.first, run.count);
}

void GpuBuffers::DrawBatchRange(size_t first, size_t count) {
    if (count == 0) return;
    glBindVertexArray(batchVao);
    // With a buffer bound, the pointer argument is a byte offset: first = 300 becomes 1200.
    // Indices are 32-bit here because the merged batch can outgrow the 16 bits that serve a single
    // mesh.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    ++stats->drawCalls;
}

void GpuBuffers::CountDrawCall() { ++stats->drawCalls; }

}  // namespace platform

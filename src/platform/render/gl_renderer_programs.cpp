/*
 * Builds the renderer's shader programs and looks up their uniform locations once, right after
 * linking. The eight programs of the main set are started together and wait in pending_ until
 * Finish moves them into their fields; the depth and edge-smoothing programs are built when first
 * asked for, with a flag that remembers a failure. Sources and target fields are paired purely by
 * position. The destructor deletes finished and unfinished programs alike, so the context must
 * still be current then.
 */
#include "platform/render/gl_renderer_programs.h"

#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"

namespace platform {
namespace {

// Finishes the programs (in order, into their targets) and finds their uniforms; false with the
// message of the first that fails, and none kept.
bool FinishInto(PendingPrograms& pending, Program* const targets[], std::string& error) {
    // On failure FinishPrograms has already deleted everything, and the targets are left as they
    // were.
    std::vector<GLuint> ids;
    if (!FinishPrograms(pending, ids, error)) return false;
    // Nothing checks that the targets are as many as the sources or in the same order; each caller
    // has to keep its two lists in step.
    for (size_t i = 0; i < ids.size(); ++i) {
        targets[i]->id = ids[i];
        targets[i]->Find();
    }
    return true;
}

}  // namespace

// Needs a linked program in id. A uniform the shader lacks, or that the compiler dropped as
// unused, gets -1, which glUniform calls ignore; that is why one set of fields can serve every
// program.
void Program::Find() {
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
    inflate = glGetUniformLocation(id, "uInflate");
    outline = glGetUniformLocation(id, "uOutline");
    fogLinear = glGetUniformLocation(id, "uFogLinear");
    ground = glGetUniformLocation(id, "uGround");
    floor = glGetUniformLocation(id, "uFloor");
    inverseViewProjection = glGetUniformLocation(id, "uInverseViewProjection");
    picture = glGetUniformLocation(id, "uPicture");
    texel = glGetUniformLocation(id, "uTexel");
}

RendererPrograms::~RendererPrograms() {
    // Programs that were never built cost nothing here: glDeleteProgram ignores the name 0.
    for (Program* p : {&mesh, &meshSpecial, &depth, &batch, &batchGround, &batchSpecial, &batchDepth, &effect, &ui, &smoothEdges, &backdrop}) {
        glDeleteProgram(p->id);
    }
    // Started and never finished.
    for (const PendingPrograms::Shaders& p : pending_.shaders) {
        // FinishPrograms empties this list, so a program already handed to a field above is not
        // deleted twice.
        glDeleteShader(p.vertex);
        glDeleteShader(p.fragment);
        glDeleteProgram(p.program);
    }
}

bool RendererPrograms::Build(GlslDialect dialect, std::string& error) {
    Start(dialect, false);
    return Finish(error);
}

void RendererPrograms::Start(GlslDialect dialect, bool pollable) {
    // Kept for EnsureDepth and EnsureSmoothEdges, which compile later and must use the same
    // dialect.
    dialect_ = dialect;
    // Variants share one source and differ by a define put in front of it. The define still lands
    // after the version line, which is added as a separate string when compiling.
    const std::string specialFragment = std::string("#define SPECIAL_SURFACES 1\n") + shaders::kMeshFragment;
    const std::string groundFragment = std::string("#define GROUND_SURFACE 1\n") + shaders::kMeshFragment;
    // The ground variant is defined in both stages, unlike the special one, which changes only the
    // fragment shader.
    const std::string groundVertex = std::string("#define GROUND_SURFACE 1\n") + shaders::kBatchVertex;
    const std::vector<ProgramSource> sources = {
        {"mesh", shaders::kMeshVertex, shaders::kMeshFragment},
        {"mesh special", shaders::kMeshVertex, specialFragment},
        {"batch special", shaders::kBatchVertex, specialFragment},
        {"batch ground", groundVertex, groundFragment},
        {"batch", shaders::kBatchVertex, shaders::kMeshFragment},
        {"effect", shaders::kEffectVertex, shaders::kEffectFragment},
        {"ui", shaders::kUiVertex, shaders::kUiFragment},
        {"backdrop", shaders::kFullScreenVertex, shaders::kBackdropFragment},
    };
    pending_ = StartPrograms(dialect, sources, pollable);
}

bool RendererPrograms::Finish(std::string& error) {
    // The same order as the sources in Start, which is not the order of the fields' names
    // elsewhere: batchSpecial comes third and batchGround fourth. Reordering one list alone would
    // put programs in the wrong fields without any error.
    Program* const targets[] = {&mesh, &meshSpecial, &batchSpecial, &batchGround, &batch, &effect, &ui, &backdrop};
    return FinishInto(pending_, targets, error);
}

// None of the game's cameras asks for a depth texture, and every program built at the start
// delays the first picture.
bool RendererPrograms::EnsureDepth() {
    if (depth.id && batchDepth.id) return true;
    // Asked for each camera that wants depth, in every frame; without this flag a failing build
    // would be repeated and logged each time.
    if (depthFailed_) return false;
    const std::vector<ProgramSource> sources = {
        {"depth", shaders::kMeshVertex, shaders::kDepthFragment},
        {"batch depth", shaders::kBatchVertex, shaders::kDepthFragment},
    };
    Program* const targets[] = {&depth, &batchDepth};
    std::string error;
    // Started and finished in one go, so the frame that first needs these programs waits for the
    // driver.
    PendingPrograms pending = StartPrograms(dialect_, sources, false);
    if (FinishInto(pending, targets, error)) return true;
    // Drawn without it from here on (soft particles lose their fade), said once.
    depthFailed_ = true;
    Log::Error("the scene's depth texture is not drawn: " + error);
    return false;
}

// Works like EnsureDepth, for a single program. GlRenderer's Draw asks before it picks the scene's
// framebuffer, so on false the cameras are drawn straight into the target.
bool RendererPrograms::EnsureSmoothEdges() {
    if (smoothEdges.id) return true;
    if (smoothEdgesFailed_) return false;
    const std::vector<ProgramSource> sources = {{"smooth edges", shaders::kFullScreenVertex, shaders::kSmoothEdgesFragment}};
    Program* const targets[] = {&smoothEdges};
    std::string error;
    PendingPrograms pending = StartPrograms(dialect_, sources, false);
    if (FinishInto(pending, targets, error)) return true;
    // Remembered so that later frames neither compile again nor repeat the message.
    smoothEdgesFailed_ = true;
    Log::Error("edges are not smoothed: " + error);
    return false;
}

}  // namespace platform

#pragma once
// The renderer's shader sources, in the common subset of GLSL 3.30 and GLSL ES 3.00 (the
// version line comes from GlslHeader): the scene's in gl_shaders.cpp, the full-screen passes' in
// gl_screen_shaders.cpp. Which programs are built from them: gl_renderer_programs.h.

namespace platform {

namespace shaders {
extern const char* const kMeshVertex;
extern const char* const kBatchVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kFullScreenVertex;
extern const char* const kSmoothEdgesFragment;
extern const char* const kBackdropFragment;
}  // namespace shaders

}  // namespace platform

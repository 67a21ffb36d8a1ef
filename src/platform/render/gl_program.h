#pragma once
// Shader programs. Every shader is written once in the common subset of GLSL 3.30 and GLSL ES
// 3.00; only the first line differs, so the same sources run on desktop GL and on WebGL2.
#include <string>

#include "platform/render/gl.h"

namespace platform {

enum class GlslDialect { Desktop330, Es300 };

// The version line (and default precision for ES) put before every shader.
const char* GlslHeader(GlslDialect dialect);

// Compiles and links; 0 with a message naming the shader and the compiler's log on failure.
GLuint BuildProgram(GlslDialect dialect, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error);

// The shaders of the renderer.
namespace shaders {
extern const char* const kMeshVertex;
extern const char* const kBatchVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace shaders

}  // namespace platform

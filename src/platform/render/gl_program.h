#pragma once
// Building shader programs. Every shader is written once in the common subset of GLSL 3.30 and
// GLSL ES 3.00; only the first line differs, so the same sources run on desktop GL and on WebGL2.
// The renderer's sources are in gl_shaders.h.
#include <string>
#include <vector>

#include "platform/render/gl.h"

namespace platform {

enum class GlslDialect { Desktop330, Es300 };

// The version line (and default precision for ES) put before every shader.
const char* GlslHeader(GlslDialect dialect);

// Compiles and links; 0 with a message naming the shader and the compiler's log on failure.
GLuint BuildProgram(GlslDialect dialect, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error);

struct ProgramSource {
    std::string name;  // for messages
    std::string vertex, fragment;
};

// Builds every program, in order, compiling every shader and linking every program before asking
// how any of them went: a driver that compiles on threads of its own (a browser's GPU process,
// most GPU drivers) then works on all of them at once instead of being waited on for each. All
// or nothing: on a failure no program is kept, and the message is the one BuildProgram would
// give for the first program that fails.
bool BuildPrograms(GlslDialect dialect, const std::vector<ProgramSource>& sources, std::vector<GLuint>& programs,
                   std::string& error);

// BuildPrograms in two steps, for a caller that must not wait on the driver: Start hands every
// shader to the driver; Finish asks how they went, as BuildPrograms does, and waits for the
// driver if it is still at work. Done tells, without waiting, whether it still is: always
// true unless `pollable` (the context has KHR_parallel_shader_compile, so its completion
// status can be asked without waiting).
struct PendingPrograms {
    struct Shaders {
        GLuint vertex = 0, fragment = 0, program = 0;
    };
    std::vector<ProgramSource> sources;
    std::vector<Shaders> shaders;
    bool pollable = false;
};
PendingPrograms StartPrograms(GlslDialect dialect, std::vector<ProgramSource> sources, bool pollable);
bool ProgramsDone(const PendingPrograms& pending);
bool FinishPrograms(PendingPrograms& pending, std::vector<GLuint>& programs, std::string& error);

}  // namespace platform

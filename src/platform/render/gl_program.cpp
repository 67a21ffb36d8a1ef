/*
 * Turns shader sources into linked GL programs in two phases, so the driver can work on many at
 * once. Starting compiles every shader and links every program without asking for a result;
 * finishing asks for the results, which may wait, and either hands over all programs or deletes
 * them all. Between the two, the pending record holds the GL names, with its sources and shaders
 * matched by index. The blocking builders are the same two phases run back to back.
 */
#include "platform/render/gl_program.h"

#include <vector>

namespace platform {

const char* GlslHeader(GlslDialect dialect) {
    return dialect == GlslDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                         : "#version 330 core\n";
}

namespace {

// Asks for no compile status, since that query could wait for the driver; CompileProblem asks
// later.
GLuint StartCompiling(GlslDialect dialect, GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants the #version line before everything else, so the header goes in as a first string
    // and the source must not have a version line of its own.
    const char* parts[] = {GlslHeader(dialect), source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// Empty when the shader compiled; else the message naming it and the compiler's log.
std::string CompileProblem(GLuint shader, GLenum stage, const std::string& name) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return {};
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so that log.data() is still a valid, empty string when the driver
    // reports no log.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return "shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
           ") does not compile: " + log.data();
}

std::string LinkProblem(GLuint program, const std::string& name) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return {};
    // A longer log is cut to 1023 characters and the terminating zero.
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    return "shader '" + name + "' does not link: " + log;
}

using Pending = PendingPrograms::Shaders;

// KHR_parallel_shader_compile's query, which its headers may not have.
constexpr GLenum kCompletionStatus = 0x91B1;  // GL_COMPLETION_STATUS_KHR

// The first problem, in the order the programs are listed: vertex, fragment, link.
std::string FirstProblem(const std::vector<ProgramSource>& sources, const std::vector<Pending>& pending) {
    // A shader that did not compile also makes its program fail to link, so the stages are asked
    // first and the message names the cause, not the consequence.
    for (size_t i = 0; i < pending.size(); ++i) {
        std::string problem = CompileProblem(pending[i].vertex, GL_VERTEX_SHADER, sources[i].name);
        if (problem.empty()) problem = CompileProblem(pending[i].fragment, GL_FRAGMENT_SHADER, sources[i].name);
        if (problem.empty()) problem = LinkProblem(pending[i].program, sources[i].name);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace

PendingPrograms StartPrograms(GlslDialect dialect, std::vector<ProgramSource> sources, bool pollable) {
    PendingPrograms started;
    started.pollable = pollable;
    started.shaders.resize(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        started.shaders[i].vertex = StartCompiling(dialect, GL_VERTEX_SHADER, sources[i].vertex);
        started.shaders[i].fragment = StartCompiling(dialect, GL_FRAGMENT_SHADER, sources[i].fragment);
    }
    // A second loop, so that every compile is queued before the first link; one joint loop would
    // put links between the compiles.
    for (Pending& p : started.shaders) {
        p.program = glCreateProgram();
        glAttachShader(p.program, p.vertex);
        glAttachShader(p.program, p.fragment);
        glLinkProgram(p.program);
    }
    // Moved only now, because the loops above read the sources. The names are needed again for
    // messages when finishing.
    started.sources = std::move(sources);
    return started;
}

bool ProgramsDone(const PendingPrograms& pending) {
    if (!pending.pollable) return true;
    for (const Pending& p : pending.shaders) {
        // Starts as done: if the query fails and writes nothing, the caller goes on to
        // FinishPrograms and does not poll forever.
        GLint done = GL_TRUE;
        glGetProgramiv(p.program, kCompletionStatus, &done);
        if (done != GL_TRUE) return false;
    }
    return true;
}

bool BuildPrograms(GlslDialect dialect, const std::vector<ProgramSource>& sources, std::vector<GLuint>& programs,
                   std::string& error) {
    PendingPrograms pending = StartPrograms(dialect, sources, false);
    return FinishPrograms(pending, programs, error);
}

bool FinishPrograms(PendingPrograms& started, std::vector<GLuint>& programs, std::string& error) {
    const std::vector<Pending>& pending = started.shaders;
    // Must come before the deletions below, as it reads the shaders' and programs' status and
    // logs.
    error = FirstProblem(started.sources, pending);
    programs.clear();
    for (const Pending& p : pending) {
        // A shader flagged for deletion goes with the program it is attached to.
        glDeleteShader(p.vertex);
        glDeleteShader(p.fragment);
        if (error.empty()) {
            programs.push_back(p.program);
        } else {
            glDeleteProgram(p.program);
        }
    }
    // The names now belong to the caller or are gone. Emptying the list keeps an owner that cleans
    // up unfinished work, as RendererPrograms does, from deleting them a second time.
    started.shaders.clear();
    return error.empty();
}

GLuint BuildProgram(GlslDialect dialect, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
    std::vector<GLuint> programs;
    // One source went in, so success means exactly one program came out and front() is valid.
    if (!BuildPrograms(dialect, {{name, vertexSource, fragmentSource}}, programs, error)) return 0;
    return programs.front();
}

}  // namespace platform

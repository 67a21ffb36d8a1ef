#include "platform/render/gl_program.h"

#include <vector>

namespace platform {

const char* GlslHeader(GlslDialect dialect) {
    return dialect == GlslDialect::Es300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                         : "#version 330 core\n";
}

namespace {

GLuint StartCompiling(GlslDialect dialect, GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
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
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return "shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
           ") does not compile: " + log.data();
}

std::string LinkProblem(GLuint program, const std::string& name) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return {};
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    return "shader '" + name + "' does not link: " + log;
}

struct Pending {
    GLuint vertex = 0, fragment = 0, program = 0;
};

// The first problem, in the order the programs are listed: vertex, fragment, link.
std::string FirstProblem(const std::vector<ProgramSource>& sources, const std::vector<Pending>& pending) {
    for (size_t i = 0; i < pending.size(); ++i) {
        std::string problem = CompileProblem(pending[i].vertex, GL_VERTEX_SHADER, sources[i].name);
        if (problem.empty()) problem = CompileProblem(pending[i].fragment, GL_FRAGMENT_SHADER, sources[i].name);
        if (problem.empty()) problem = LinkProblem(pending[i].program, sources[i].name);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace

bool BuildPrograms(GlslDialect dialect, const std::vector<ProgramSource>& sources, std::vector<GLuint>& programs,
                   std::string& error) {
    std::vector<Pending> pending(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        pending[i].vertex = StartCompiling(dialect, GL_VERTEX_SHADER, sources[i].vertex);
        pending[i].fragment = StartCompiling(dialect, GL_FRAGMENT_SHADER, sources[i].fragment);
    }
    for (Pending& p : pending) {
        p.program = glCreateProgram();
        glAttachShader(p.program, p.vertex);
        glAttachShader(p.program, p.fragment);
        glLinkProgram(p.program);
    }
    error = FirstProblem(sources, pending);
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
    return error.empty();
}

GLuint BuildProgram(GlslDialect dialect, const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
    std::vector<GLuint> programs;
    if (!BuildPrograms(dialect, {{name, vertexSource, fragmentSource}}, programs, error)) return 0;
    return programs.front();
}

}  // namespace platform

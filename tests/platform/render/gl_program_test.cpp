// Programs built together: every shader compiled and every program linked before any is asked
// how it went, with the message of the first program that fails and nothing kept on a failure.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/render/gl_program.h"
#include "gl_fixture.h"

namespace {

using platform::ProgramSource;

// Pairs of tiny shaders are handed to BuildPrograms as a list, with the dialect of the shared
// hidden window. That window has to exist before any GL call, so the fixture fetches it first.
// Good lists must give distinct live programs, and bad ones an error text and an emptied output
// list.
constexpr const char* kVertex = "layout(location = 0) in vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n";
constexpr const char* kFragment = "out vec4 oColor;\nvoid main() { oColor = vec4(1.0); }\n";
// The undeclared name fails to compile in either stage, so the 'early' case can use this as its
// vertex shader.
constexpr const char* kBroken = "out vec4 oColor;\nvoid main() { oColor = undeclared; }\n";
// Each compiles, but the colour passed between them has two types: only the link can tell.
constexpr const char* kVec3Out =
    "layout(location = 0) in vec3 aPosition;\nout vec3 vColor;\nvoid main() { vColor = aPosition; gl_Position = vec4(aPosition, 1.0); }\n";
constexpr const char* kVec4In = "in vec4 vColor;\nout vec4 oColor;\nvoid main() { oColor = vColor; }\n";

class GlPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window_ = test::SharedGlWindow(why);
        // A skip in SetUp keeps the test body from running, so dialect() is not reached with a
        // null window.
        if (!window_) GTEST_SKIP() << "no OpenGL context can be made here: " << why;
    }
    platform::GlslDialect dialect() const { return window_->dialect(); }

private:
    // Borrowed: SharedGlWindow's static pointer owns the window for the whole process.
    platform::Window* window_ = nullptr;
};

TEST_F(GlPrograms, EveryProgramIsBuiltInOrder) {
    const std::vector<ProgramSource> sources = {{"first", kVertex, kFragment}, {"second", kVertex, kFragment}};
    std::vector<GLuint> programs;
    std::string error;
    ASSERT_TRUE(platform::BuildPrograms(dialect(), sources, programs, error)) << error;
    ASSERT_EQ(programs.size(), 2u);
    // Both entries have the same sources; a set drops duplicates, so two left means each entry got
    // its own program.
    EXPECT_EQ(std::set<GLuint>(programs.begin(), programs.end()).size(), 2u);
    for (GLuint program : programs) {
        EXPECT_EQ(glIsProgram(program), GL_TRUE);
        // The programs belong to the caller after a success, and the shared context would
        // otherwise keep them for later tests.
        glDeleteProgram(program);
    }
}

struct BrokenSet {
    const char* what;
    std::vector<ProgramSource> sources;
    const char* message;  // the start of the expected message
};

TEST_F(GlPrograms, TheFirstFailureIsNamedAndNoProgramIsKept) {
    const BrokenSet cases[] = {
        {"a fragment shader that does not compile, after a good program",
         {{"good", kVertex, kFragment}, {"broken", kVertex, kBroken}},
         "shader 'broken' (fragment) does not compile: "},
        {"a vertex shader that does not compile comes before a later program's failure",
         {{"early", kBroken, kFragment}, {"late", kVertex, kBroken}},
         "shader 'early' (vertex) does not compile: "},
        {"shaders that compile but do not link", {{"unlinked", kVec3Out, kVec4In}}, "shader 'unlinked' does not link: "},
    };
    for (const BrokenSet& c : cases) {
        // Starts with a stale entry, so an empty list afterwards shows that a failure clears it.
        std::vector<GLuint> programs{12345};
        std::string error;
        EXPECT_FALSE(platform::BuildPrograms(dialect(), c.sources, programs, error)) << c.what;
        // rfind from position 0 can match only at the start; the text after the prefix is left
        // unchecked.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(programs.empty()) << c.what;
    }
}

// The page's way: started, polled for completion (through KHR_parallel_shader_compile where the
// context has it) until done, then finished; the same programs and messages as in one call.
TEST_F(GlPrograms, StartedProgramsPolledUntilDoneFinishAsInOneCall) {
    const bool pollable = epoxy_has_gl_extension("GL_KHR_parallel_shader_compile");
    const auto waitUntilDone = [](const platform::PendingPrograms& pending) {
        for (int polls = 0; polls < 1000000; ++polls) {
            if (platform::ProgramsDone(pending)) return true;
        }
        return false;
    };
    platform::PendingPrograms good = platform::StartPrograms(dialect(), {{"first", kVertex, kFragment}, {"second", kVertex, kFragment}}, pollable);
    ASSERT_TRUE(waitUntilDone(good)) << "still compiling";
    std::vector<GLuint> programs;
    std::string error;
    ASSERT_TRUE(platform::FinishPrograms(good, programs, error)) << error;
    ASSERT_EQ(programs.size(), 2u);
    for (GLuint program : programs) {
        EXPECT_EQ(glIsProgram(program), GL_TRUE);
        glDeleteProgram(program);
    }

    platform::PendingPrograms broken = platform::StartPrograms(dialect(), {{"good", kVertex, kFragment}, {"broken", kVertex, kBroken}}, pollable);
    ASSERT_TRUE(waitUntilDone(broken)) << "still compiling";
    EXPECT_FALSE(platform::FinishPrograms(broken, programs, error));
    EXPECT_EQ(error.rfind("shader 'broken' (fragment) does not compile: ", 0), 0u) << error;
    EXPECT_TRUE(programs.empty());
}

}  // namespace

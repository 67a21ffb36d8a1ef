/*
 * Checks that a text script of pointer and key events is parsed strictly and replayed on the right
 * frames. Most replay tests turn text into a ScriptedInput, poll it into an InputState once per
 * frame and compare the snapshots, so they assert on what a reader of the input sees and not on
 * raw events. Script positions are fractions of the screen from 0 to 1, and snapshots hold pixels.
 * The error tests read the message in the parse result, and the file tests go through Load with
 * real paths.
 */
#include "platform/input/scripted_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/case_names.h"
#include "support/log_capture.h"

namespace platform {
namespace {

// A bad script is recorded as a failure and an empty script is returned, so the caller never
// dereferences a missing input. ASSERT_TRUE cannot be used here, since it returns without a value.
// The result is not const, so the input can be moved out of it.
ScriptedInput MustParse(std::string_view text) {
    ScriptedInput::Result result = ScriptedInput::Parse(text, "test.txt");
    EXPECT_TRUE(result.Ok()) << result.error;
    return result.Ok() ? std::move(*result.input) : ScriptedInput();
}

// Runs frames 0..frameCount-1 the way the engine does: poll, then begin the frame.
std::vector<InputSnapshot> Play(ScriptedInput& script, glm::vec2 screenSize, int frameCount) {
    // One state lives through the whole run, because the held flag and the pointer position carry
    // over from frame to frame. Each call starts with a fresh one.
    InputState state;
    std::vector<InputSnapshot> snapshots;
    for (int frame = 0; frame < frameCount; ++frame) {
        // Polling must come before BeginFrame, so that an event of frame N shows in snapshots[N].
        // The other way round it would show one frame late.
        script.Poll(frame, screenSize, state);
        snapshots.push_back(state.BeginFrame());
    }
    return snapshots;
}

// The snapshots cover frames 0 to frameCount - 1, so frameCount must be at least one more than the
// highest frame a test looks at.
std::vector<InputSnapshot> PlayText(std::string_view text, int frameCount) {
    ScriptedInput script = MustParse(text);
    return Play(script, glm::vec2(800.0f, 600.0f), frameCount);
}

// ---- Errors ---------------------------------------------------------------------------

TEST(ScriptedInputParse, BadLineIsReportedWithFileAndLine) {
    // The bad line comes fourth, after a comment and a blank line, which still count.
    const std::string preamble = "# warm-up\n\n2 move 0.5 0.5\n";
    struct Case {
        const char* line;
        const char* fragment;
    };
    // The preamble ends on frame 2, which is why the otherwise valid "1 up" is refused.
    // -99999999999 does not fit in 32 bits, yet must still be reported as negative. The limit of
    // 5184000 frames is 24 hours at 60 frames a second (86400 * 60), and 5184001 is the first
    // number past it.
    const Case cases[] = {
        {"down 0.5 0.5", "expected 'FRAME down X Y', got 'down 0.5 0.5'"},
        {"5 down 0.5", "expected 'FRAME down X Y', got '5 down 0.5'"},
        {"5 move 0.5 0.5 0.5", "expected 'FRAME move X Y'"},
        {"5 up 0.5", "expected 'FRAME up', got '5 up 0.5'"},
        {"5 key", "expected 'FRAME key NAME'"},
        {"5 key R Space", "expected 'FRAME key NAME'"},
        {"5", "expected a verb"},
        {"5 jump", "unknown verb 'jump'"},
        {"five down 0.5 0.5", "expected a frame number, got 'five'"},
        {"5.5 up", "expected a frame number, got '5.5'"},
        {"-1 up", "frame must be non-negative, got -1"},
        {"-99999999999 up", "frame must be non-negative"},
        {"99999999999 up", "too large"},
        {"2147483647 key R", "too large"},
        // Past a day of frames a headless run would wait for ever for the event.
        {"2147483646 up", "too large: a run lasts at most 5184000 frames"},
        {"5184001 up", "too large"},
        {"5 down half 0.5", "X is not a number: 'half'"},
        {"5 down 0.5 0.5x", "Y is not a number: '0.5x'"},
        {"5 down inf 0.5", "X is not a number"},
        {"5 down 0x1 0.5", "X is not a number"},
        {"5 down . 0.5", "X is not a number"},
        {"5 move 1.5 0.5", "X must be between 0 and 1, got 1.5"},
        {"5 move 0.5 -0.1", "Y must be between 0 and 1, got -0.1"},
        {"5 key F5", "unknown key 'F5'"},
        {"1 up", "frame 1 comes after frame 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptedInput::Result result = ScriptedInput::Parse(preamble + c.line + "\n", "test.txt");
        EXPECT_FALSE(result.Ok());
        // rfind with position 0 can match only at the start, so this is a test for a prefix. The
        // preamble has three lines, which makes the added line number 4.
        EXPECT_EQ(result.error.rfind("test.txt:4: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
    }
}

// The whole message is compared here, where the table above looks for fragments. Six comment lines
// come first, so the bad line is the seventh, and the file name is the one passed to Parse.
TEST(ScriptedInputParse, MessageReadsAsFileLineAndProblem) {
    const ScriptedInput::Result result = ScriptedInput::Parse("#\n#\n#\n#\n#\n#\ndown 0.5\n", "input.txt");
    EXPECT_EQ(result.error, "input.txt:7: expected 'FRAME down X Y', got 'down 0.5'");
}

TEST(ScriptedInputParse, StopsAtTheFirstBadLine) {
    const ScriptedInput::Result result = ScriptedInput::Parse("1 up\n2 jump\n3 hop\n", "test.txt");
    EXPECT_NE(result.error.find("test.txt:2: unknown verb 'jump'"), std::string::npos) << result.error;
}

TEST(ScriptedInputParse, KeyListsTheKnownKeysWhenTheNameIsWrong) {
    const ScriptedInput::Result result = ScriptedInput::Parse("0 key Tab", "test.txt");
    // The loop relies on the Key values running from 0 to kKeyCount - 1 without gaps. A key added
    // to the enum but left out of the message fails here.
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        EXPECT_NE(result.error.find(KeyName(static_cast<Key>(i))), std::string::npos) << result.error;
    }
}

// ---- One script, frame by frame --------------------------------------------------------

const char* const kScript =
    "1 down 0.25 0.5\n"
    "2 move 0.5 0.75\n"
    "4 up\n"
    "6 key R\n";

// What one snapshot should show. The pressed and released flags hold for a single frame, while
// held and the position last until an event changes them.
struct FrameExpectation {
    bool pressed;
    bool held;
    bool released;
    // A fraction of the screen, multiplied by the screen size of the case before it is compared.
    glm::vec2 viewportPosition;
    bool keyPressed;
    bool keyHeld;
};

const glm::vec2 kStart(0.25f, 0.5f);
const glm::vec2 kDrag(0.5f, 0.75f);

// The row number is the frame number. Frame 3 has no event and repeats frame 2 to show that a drag
// persists, and the position stays after the release on frame 4. The key tap on frame 6 is pressed
// and held for just that frame, its release coming on frame 7.
const FrameExpectation kScriptFrames[] = {
    /* 0 */ {false, false, false, glm::vec2(0.0f), false, false},
    /* 1 */ {true, true, false, kStart, false, false},
    /* 2 */ {false, true, false, kDrag, false, false},
    /* 3 */ {false, true, false, kDrag, false, false},
    /* 4 */ {false, false, true, kDrag, false, false},
    /* 5 */ {false, false, false, kDrag, false, false},
    /* 6 */ {false, false, false, kDrag, true, true},
    /* 7 */ {false, false, false, kDrag, false, false},
    /* 8 */ {false, false, false, kDrag, false, false},
};
// Taken from the table, so a new row also lengthens the run.
constexpr int kScriptFrameCount = static_cast<int>(std::size(kScriptFrames));

struct ScreenCase {
    const char* name;
    glm::vec2 size;  // [pixels]
};

class ScriptedInputFrames : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScriptedInputFrames, SnapshotsFollowTheScriptAtAnyScreenSize) {
    const glm::vec2 screen = GetParam().size;
    ScriptedInput script = MustParse(kScript);
    const std::vector<InputSnapshot> snapshots = Play(script, screen, kScriptFrameCount);
    for (int frame = 0; frame < kScriptFrameCount; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        const FrameExpectation& expected = kScriptFrames[frame];
        const InputSnapshot& snapshot = snapshots[frame];
        EXPECT_EQ(snapshot.pointerPressed, expected.pressed);
        EXPECT_EQ(snapshot.pointerHeld, expected.held);
        EXPECT_EQ(snapshot.pointerReleased, expected.released);
        // On frame 2 the script's (0.5, 0.75) must give (540, 1440) on the 1080 by 1920 screen and
        // (320, 270) on the 640 by 360 one.
        EXPECT_FLOAT_EQ(snapshot.pointerPosition.x, expected.viewportPosition.x * screen.x);
        EXPECT_FLOAT_EQ(snapshot.pointerPosition.y, expected.viewportPosition.y * screen.y);
        EXPECT_EQ(snapshot.KeyPressed(Key::R), expected.keyPressed);
        EXPECT_EQ(snapshot.KeyHeld(Key::R), expected.keyHeld);
    }
}

// A tall phone and a small landscape window: the script must not care which.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, ScriptedInputFrames,
                         ::testing::Values(ScreenCase{"TallPhone", {1080.0f, 1920.0f}},
                                           ScreenCase{"SmallLandscapeWindow", {640.0f, 360.0f}}),
                         test::CaseNames{});

// All keys are compared, not just the ones a script uses, so an event read from a commented-out
// line would be noticed. Positions can be compared exactly when both runs use the same numbers and
// the same screen size.
void ExpectSameSnapshot(const InputSnapshot& actual, const InputSnapshot& expected) {
    EXPECT_EQ(actual.pointerPressed, expected.pointerPressed);
    EXPECT_EQ(actual.pointerHeld, expected.pointerHeld);
    EXPECT_EQ(actual.pointerReleased, expected.pointerReleased);
    EXPECT_EQ(actual.pointerPosition, expected.pointerPosition);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(actual.KeyPressed(key), expected.KeyPressed(key)) << KeyName(key);
        EXPECT_EQ(actual.KeyHeld(key), expected.KeyHeld(key)) << KeyName(key);
    }
}

TEST(ScriptedInputParse, LayoutCaseAndCommentsDoNotChangeTheScript) {
    // The first variant has tabs, mixed case, ".75" and no newline at its end. The second has CRLF
    // line ends and trailing zeros. The third has a commented-out key press that must not fire, a
    // leading plus sign and a comment that touches the word before it.
    const char* const variants[] = {
        "  1   DOWN\t0.25  0.5  # thumb lands\n2 MOVE 0.5 .75\n4 Up\n6 KEY r",
        "# header\r\n\r\n1 down 0.25 0.5\r\n2 move 0.50 0.750\r\n4 up\r\n6 key R\r\n",
        "1 down 0.25 0.5\n#3 key Space\n2 move +0.5 0.75 # drag\n\n\t\n4 up   \n6 key R#no gap\n",
    };
    const std::vector<InputSnapshot> expected = PlayText(kScript, kScriptFrameCount);
    for (const char* variant : variants) {
        SCOPED_TRACE(variant);
        const std::vector<InputSnapshot> actual = PlayText(variant, kScriptFrameCount);
        for (int frame = 0; frame < kScriptFrameCount; ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            ExpectSameSnapshot(actual[frame], expected[frame]);
        }
    }
}

// ---- Small scripts ---------------------------------------------------------------------

TEST(ScriptedInputPlay, PointerEdgeCases) {
    struct Case {
        const char* script;
        int frame;
        bool pressed;
        bool held;
        bool released;
    };
    // A down and an up on one frame must show both edges with held false, and leave nothing for
    // the next frame. An up without a down gives no release and does not spoil the press after it.
    // A second down while the pointer is held is not a new press.
    const Case cases[] = {
        {"3 down 0.5 0.5\n3 up\n", 3, true, false, true},
        {"3 down 0.5 0.5\n3 up\n", 4, false, false, false},
        {"2 up\n", 2, false, false, false},
        {"2 up\n3 down 0.5 0.5\n", 3, true, true, false},
        {"1 down 0.1 0.1\n2 down 0.2 0.2\n", 2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.script << "frame " << c.frame);
        // Playing c.frame + 1 frames makes the last snapshot the one wanted: frame 3 needs four
        // snapshots, 0 to 3.
        const InputSnapshot snapshot = PlayText(c.script, c.frame + 1).back();
        EXPECT_EQ(snapshot.pointerPressed, c.pressed);
        EXPECT_EQ(snapshot.pointerHeld, c.held);
        EXPECT_EQ(snapshot.pointerReleased, c.released);
    }
}

// The release of the first tap falls on frame 6, the same frame as the second tap. The key must
// still count as pressed and held there, and be up on frame 7.
TEST(ScriptedInputPlay, KeyTappedOnConsecutiveFramesIsPressedOnBoth) {
    const std::vector<InputSnapshot> snapshots = PlayText("5 key R\n6 key R\n", 8);
    EXPECT_TRUE(snapshots[5].KeyPressed(Key::R));
    EXPECT_TRUE(snapshots[6].KeyPressed(Key::R));
    EXPECT_TRUE(snapshots[6].KeyHeld(Key::R));
    EXPECT_FALSE(snapshots[7].KeyHeld(Key::R));
}

// A script without events answers -1, so a loop from frame 0 up to and including the last frame
// does not run at all. A key adds one frame for its release, so "3 key R" ends on 4, and stopping
// on 3 would leave the key down.
TEST(ScriptedInputPlay, LastFrameCoversTheFinalEvent) {
    struct Case {
        const char* script;
        int lastFrame;
    };
    const Case cases[] = {
        {"", -1},
        {"# nothing but comments\n\n   \n", -1},
        {"3 up", 3},
        {"3 move 0 0\n9 up\n", 9},
        {"3 key R", 4},  // its release lands one frame later
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MustParse(c.script).LastFrame(), c.lastFrame) << c.script;
    }
}

// The later event is pushed first, so the order of the calls must not matter, and LastFrame is the
// highest frame and not the last one pushed. Pushed positions are fractions as in a text script:
// on the 400 by 200 screen they become (100, 200) on frame 2 and (200, 100) on frame 5.
TEST(ScriptedInputPlay, PushedEventsAreScaledAndSortedByFrame) {
    ScriptedInput script;
    script.PushAt(5, InputEvent::PointerDown(glm::vec2(0.5f, 0.5f)));
    script.PushAt(2, InputEvent::PointerMove(glm::vec2(0.25f, 1.0f)));
    const glm::vec2 screen(400.0f, 200.0f);
    const std::vector<InputSnapshot> snapshots = Play(script, screen, 6);
    EXPECT_EQ(snapshots[2].pointerPosition, glm::vec2(0.25f, 1.0f) * screen);
    EXPECT_FALSE(snapshots[4].pointerHeld);
    EXPECT_TRUE(snapshots[5].pointerPressed);
    EXPECT_EQ(snapshots[5].pointerPosition, glm::vec2(0.5f, 0.5f) * screen);
    EXPECT_EQ(script.LastFrame(), 5);
}

TEST(ScriptedInputPlay, PushBeforeFrameZeroIsDroppedWithAWarning) {
    // The capture must exist before PushAt runs, or the warning would be missed.
    test::LogCapture log;
    ScriptedInput script;
    script.PushAt(-1, InputEvent::PointerDown(glm::vec2(0.5f)));
    EXPECT_EQ(script.LastFrame(), -1);
    EXPECT_TRUE(log.Contains("frame -1", LogLevel::Warning)) << log.Text();
}

// ---- Files -----------------------------------------------------------------------------

// A script file in the temp folder, named after the test so parallel runs do not collide.
class ScriptFile {
public:
    // Create this only inside a running test, because current_test_info() is null elsewhere, and
    // only once per test, because a second one would get the same path. Binary mode writes line
    // ends unchanged. The stream is a temporary that closes at the end of its statement, so the
    // text is on disk before a test loads it.
    explicit ScriptFile(std::string_view text) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / (std::string("stairrun_") + info->name() + ".txt");
        std::ofstream(path_, std::ios::binary) << text;
    }
    // The overload with an error code does not throw, and an exception leaving a destructor would
    // end the whole test program.
    ~ScriptFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // A copy would share the path, and the first of the two to be destroyed would delete the file
    // under the other.
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(ScriptedInputLoad, ReadsTheFile) {
    const ScriptFile file("1 down 0.5 0.5\n");
    ScriptedInput::Result result = ScriptedInput::Load(file.path());
    // ASSERT stops the test here, because the next line dereferences the input, which is there
    // only on success.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(Play(*result.input, glm::vec2(100.0f), 2)[1].pointerPressed);
}

TEST(ScriptedInputLoad, ErrorsNameThePath) {
    const ScriptFile file("1 down 0.5 0.5\n2 jump\n");
    const ScriptedInput::Result result = ScriptedInput::Load(file.path());
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error.rfind(file.path().string() + ":2: ", 0), 0u) << result.error;
}

// Each word is 10 MiB long and lands in a different message: frame number, verb, coordinate and
// key name. The error must stay under 400 bytes and still mention the size. The failure output is
// cut with substr for the same reason.
TEST(ScriptedInputParse, AHugeWordIsQuotedClipped) {
    const std::string huge(10 << 20, '9');
    const std::string lines[] = {huge + " up", "5 " + huge, "5 down " + huge + "x 0.5", "5 key " + huge};
    for (const std::string& line : lines) {
        const ScriptedInput::Result result = ScriptedInput::Parse(line + "\n", "test.txt");
        EXPECT_FALSE(result.Ok());
        EXPECT_LT(result.error.size(), 400u) << result.error.substr(0, 400);
        EXPECT_NE(result.error.find("bytes)"), std::string::npos) << result.error.substr(0, 400);
    }
}

TEST(ScriptedInputLoad, UnreadablePathIsAnError) {
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "stairrun_no_such_script.txt";
    // A FIFO would block a reader for ever and /dev/zero never ends: both are refused at once.
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() / "stairrun_script_fifo";
    // A FIFO left behind by an aborted run would make mkfifo fail, since it does not replace an
    // existing path.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Four kinds of path that are not a readable script: one that does not exist, a directory, a
    // FIFO and a device. For each, Load must return an error that names the path; if it waited for
    // data instead, the test would hang.
    const std::filesystem::path paths[] = {missing, std::filesystem::temp_directory_path(), fifo, "/dev/zero"};
    for (const std::filesystem::path& path : paths) {
        const ScriptedInput::Result result = ScriptedInput::Load(path);
        EXPECT_FALSE(result.Ok()) << path;
        EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("cannot read"), std::string::npos) << result.error;
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace platform

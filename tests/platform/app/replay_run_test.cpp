// Recording runs and playing them back, with the game binary as a child process: a replay
// ends as its recorded run did, to the last bit of the runner's position.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/app/replay_file.h"
#include "support/case_names.h"
#include "support/run_game.h"
#include "support/temp_folder.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;
using test::GameRun;
using test::RunGame;

// The result line's JSON; null when there is none.
json ResultOf(const GameRun& run) {
    // Searches from the end, so the last result line counts if the output has several.
    const size_t at = run.out.rfind("result {");
    if (at == std::string::npos) return nullptr;
    const size_t end = run.out.find('\n', at);
    // The 7 skips `result ` and leaves the opening brace. If the line has no newline, substr stops
    // at the end of the text. Broken JSON gives a discarded value instead of an exception, and the
    // is_object check in the recording test then fails with the output shown.
    return json::parse(run.out.substr(at + 7, end - at - 7), nullptr, false);
}

// What a replay must repeat: all but the wall time and the bot's own list of levels.
json Play(json result) {
    // A run without a result line arrives here as null, and erasing a key from null would throw.
    // It is passed through so that the caller's comparison fails instead.
    if (result.is_object()) {
        result.erase("wall_seconds");
        result.erase("levels");
    }
    return result;
}

std::string ReadBytes(const std::filesystem::path& file) {
    // Binary mode, because a replay holds arbitrary bytes that must not be translated. A file that
    // cannot be opened reads as empty, which the replay parser refuses.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

platform::Replay LoadReplay(const std::filesystem::path& file) {
    platform::ReplayParse parsed = platform::ParseReplay(ReadBytes(file));
    EXPECT_TRUE(parsed.replay) << parsed.error;
    // A failed parse is recorded as a test failure, and an empty replay is returned so that no
    // caller dereferences a missing one. Callers that index frames check the count first.
    return parsed.replay ? *parsed.replay : platform::Replay{};
}

class ReplayRun : public ::testing::Test {
protected:
    std::string Data(const char* name = "data") const { return " --data-dir " + (folder / name).string(); }
    std::string File(const char* name) const { return (folder / name).string(); }

    // Plays the replay headless and checks that it says it ended as recorded.
    json Replayed(const std::string& replay, const std::string& extra = "") {
        // Plays in its own data folder, so the saved values left by the recording cannot help the
        // playback. The game compares the ending itself, and the returned result lets the test
        // compare it once more.
        const GameRun run = RunGame("--headless --replay " + replay + extra + Data("playback"));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_THAT(run.out, HasSubstr("the replay ends as the recorded run did")) << run.out;
        return Play(ResultOf(run));
    }

    test::TempFolder temp_{"replay"};
    const std::filesystem::path folder = temp_.Path();
};

struct RecordedRun {
    const char* what;
    const char* arguments;  // besides --headless, --record and the data folder
    // Lines have the form frame, action, then a position as a share of the screen or a key name.
    const char* script;     // an input script's lines, or null
};

// ReplayRun is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class RecordedRuns : public ReplayRun, public ::testing::WithParamInterface<RecordedRun> {};

// The bot plays whole levels (each completed one reloads the scene for the next) and a
// scripted runner dies, retries with R and dies again: every replay repeats the recording.
TEST_P(RecordedRuns, ReplayTwiceToTheSameResult) {
    std::string arguments = GetParam().arguments;
    if (GetParam().script) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the game starts.
        std::ofstream(folder / "input.txt") << GetParam().script;
        arguments += " --input " + File("input.txt");
    }
    const GameRun recorded = RunGame("--headless " + arguments + " --record " + File("run.replay") + Data());
    ASSERT_EQ(recorded.status, 0) << recorded.out;
    const json result = Play(ResultOf(recorded));
    ASSERT_TRUE(result.is_object()) << recorded.out;
    // Both playbacks use the same data folder, so the second starts with whatever the first one
    // saved. Equal results show that a replay depends on its own header and not on those
    // leftovers.
    EXPECT_EQ(Replayed(File("run.replay")), result);
    EXPECT_EQ(Replayed(File("run.replay")), result);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordedRuns,
    ::testing::Values(RecordedRun{"BotThroughThreeLevels", "--autoplay --seed 11 --seconds 110", nullptr},
                      RecordedRun{"BotFromLevelFour", "--autoplay --level 4 --seed 3 --seconds 60", nullptr},
                      RecordedRun{"RunnerWhoDiesAndRetries", "--seed 2 --frames 1300",
                                  "20 down 0.5 0.3\n21 up\n30 down 0.5 0.3\n400 up\n420 key R\n460 down 0.5 0.3\n"
                                  "461 up\n470 down 0.6 0.3\n500 move 0.4 0.3\n900 up\n910 key R\n950 down 0.5 0.3\n"
                                  "951 up\n"}),
    test::CaseNames<&RecordedRun::what>{});

TEST_F(ReplayRun, AReplayCarriesTheSavedValuesAndLeavesThePlayersOwnAlone) {
    ASSERT_EQ(RunGame("--headless --frames 5 --level 3 --record " + File("level3.replay") + Data()).status, 0);
    const platform::Replay replay = LoadReplay(folder / "level3.replay");
    bool hasLevel = false;
    for (const auto& entry : replay.header.preferences) {
        // The kind matters as well as the number: std::get throws if the saved level came back as
        // something other than a 64-bit integer.
        if (entry.key == "Level") hasLevel = std::get<int64_t>(entry.value) == 3;
    }
    EXPECT_TRUE(hasLevel) << "the saved level at the start is in the replay";
    EXPECT_EQ(replay.frames.size(), 5u);
    ASSERT_TRUE(replay.result);

    // The player's own saved game is at level 7: the replay plays level 3 and changes nothing.
    ASSERT_EQ(RunGame("--headless --frames 1 --level 7" + Data("player")).status, 0);
    // Uses the folder whose saved level is 7. The result must say 3, from the replay's header, and
    // the saved value must still read 7 afterwards.
    const GameRun played = RunGame("--headless --replay " + File("level3.replay") + Data("player"));
    EXPECT_EQ(played.status, 0) << played.out;
    EXPECT_EQ(ResultOf(played)["level"], 3);
    EXPECT_THAT(RunGame("--prefs" + Data("player")).out, HasSubstr("Level=7"));
}

// Every file of a folder with its size and time of last change, to tell whether anything wrote there.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> FolderListing(const std::filesystem::path& folder) {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) listing[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    }
    return listing;
}

TEST_F(ReplayRun, AReplayHeadlessOrOffscreenWritesNothingIntoThePlayersDataFolder) {
    ASSERT_EQ(RunGame("--headless --autoplay --seed 3 --frames 200 --record " + File("run.replay") + Data("player")).status, 0);
    const auto before = FolderListing(folder / "player");
    ASSERT_FALSE(before.empty());

    const GameRun headless = RunGame("--headless --replay " + File("run.replay") + Data("player"));
    EXPECT_EQ(headless.status, 0) << headless.out;
    const GameRun offscreen = RunGame("--replay " + File("run.replay") + Data("player"),
                                      "env DISPLAY=:4242 SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true");
    if (offscreen.out.find("cannot open a window") == std::string::npos) {
        EXPECT_EQ(offscreen.status, 0) << offscreen.out;
        EXPECT_THAT(offscreen.out, HasSubstr("the replay ends as the recorded run did"));
    }
    EXPECT_EQ(FolderListing(folder / "player"), before) << "the analytics log, the data store and the picture stay out of it";
}

// A replay is only good against the game and the content it was recorded with.
TEST_F(ReplayRun, AnotherVersionOrContentIsRefusedNamingBothUnlessAskedToPlayAnyway) {
    ASSERT_EQ(RunGame("--headless --frames 30 --seed 4 --record " + File("run.replay") + Data()).status, 0);
    platform::Replay replay = LoadReplay(folder / "run.replay");
    // Copied now because the header is changed below, and the refusal has to name this real
    // version beside the made-up one.
    const std::string version = replay.header.gameVersion;
    const std::string content = replay.header.contentHash;

    replay.header.gameVersion = "0000000old00";
    // A replay cannot be edited in place here, so the frames are encoded again behind the changed
    // header. The encoder must start from that header's screen size, because the reader does so
    // too.
    platform::ReplayFrameEncoder frames(replay.header.screenSize);
    for (const auto& frame : replay.frames) frames.Append(frame.frameTime, frame.screenSize, frame.events);
    // The recorded result is kept, since the `--replay-anyway` run has to find that it ends the
    // same way.
    frames.AppendEnd(*replay.result);
    std::ofstream(folder / "old.replay", std::ios::binary) << platform::EncodeReplayHeader(replay.header) + frames.bytes();

    const GameRun refused = RunGame("--headless --replay " + File("old.replay") + Data());
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.out, HasSubstr("recorded by game version 0000000old00, this is " + version));
    // No result line means that the run was refused before it was played, not played and then
    // reported as failed.
    EXPECT_THAT(refused.out, Not(HasSubstr("result {")));
    const GameRun anyway = RunGame("--headless --replay " + File("old.replay") + " --replay-anyway" + Data());
    EXPECT_EQ(anyway.status, 0) << anyway.out;
    EXPECT_THAT(anyway.out, HasSubstr("the replay ends as the recorded run did"));

    // The same game with one content file changed.
    std::filesystem::copy(STAIRRUN_SOURCE_CONTENT_DIR, folder / "content", std::filesystem::copy_options::recursive);
    // An additional file that the game has no use for is enough to change the content hash. The
    // folder is a copy, so the source content stays as it is.
    std::ofstream(folder / "content" / "notes.txt") << "a designer's note\n";
    const GameRun otherContent = RunGame("--headless --replay " + File("run.replay") + " --content " + File("content") + Data());
    EXPECT_EQ(otherContent.status, 1);
    EXPECT_THAT(otherContent.out, HasSubstr("recorded with content " + content + ", this content is "));
}

// The window losing the focus pauses the game; a replay gives the focus back as recorded.
TEST_F(ReplayRun, AFocusLostInTheRecordingPausesThePlaybackAsItDid) {
    ASSERT_EQ(RunGame("--headless --autoplay --seed 5 --frames 400 --record " + File("run.replay") + Data()).status, 0);
    platform::Replay replay = LoadReplay(folder / "run.replay");
    // Makes the frame indexes 100 to 159 below valid, and the loss of focus falls well inside the
    // run.
    ASSERT_EQ(replay.frames.size(), 400u);
    for (int frame = 100; frame < 160; ++frame) replay.frames[frame].focused = false;
    platform::ReplayFrameEncoder frames(replay.header.screenSize);
    for (const auto& frame : replay.frames) frames.Append(frame.frameTime, frame.screenSize, frame.events, frame.focused);
    // Written without an end record, because the recorded result belongs to the run that kept its
    // focus. With it, the playback would be reported as ending differently.
    std::ofstream(folder / "unfocused.replay", std::ios::binary) << platform::EncodeReplayHeader(replay.header) + frames.bytes();

    // The result of the run as recorded, taken from the replay in memory, is the measure for the
    // paused one.
    const json whole = Play(json::parse(*replay.result));
    const GameRun paused = RunGame("--headless --replay " + File("unfocused.replay") + Data("paused"));
    ASSERT_EQ(paused.status, 0) << paused.out;
    const json result = Play(ResultOf(paused));
    // Sixty frames of no game time: a second less played, and the runner not as far.
    EXPECT_NEAR(whole["seconds"].get<double>() - result["seconds"].get<double>(), 1.0, 1e-3);
    // The runner moves towards larger z, so a second less of play leaves a smaller value.
    EXPECT_LT(result["runner"]["z"].get<double>(), whole["runner"]["z"].get<double>());
    // The dump reports changes and not states: 100 is the first frame without focus, and 160 the
    // first one with it again.
    EXPECT_THAT(RunGame("--replay-dump " + File("unfocused.replay")).out, AllOf(HasSubstr("\n100 focus lost\n"), HasSubstr("\n160 focus gained\n")));
    // A second playback in a fresh folder must pause in the same way, which shows that the pause
    // comes from the file.
    EXPECT_EQ(Play(ResultOf(RunGame("--headless --replay " + File("unfocused.replay") + Data("again")))), result);
}

TEST_F(ReplayRun, ADamagedReplayIsRefusedNamingTheFileAndTheByte) {
    // The text is the 16-byte opening line followed by format number 1, which makes 17 bytes.
    // Counting from 0, byte 17 is where the game version should start, and that is the offset the
    // message must name.
    std::ofstream(folder / "bad.replay") << "stairrun-replay\n\x01";
    const GameRun run = RunGame("--headless --replay " + File("bad.replay") + Data());
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr(File("bad.replay") + ": byte 17: the file ends inside the game version"));
}

TEST_F(ReplayRun, TheDumpShowsTheHeaderAndEveryEventByFrame) {
    // On the 540 by 960 screen, 0.5 and 0.25 become 270 and 240. The single `key R` line turns
    // into two events, down on frame 25 and up on frame 26.
    std::ofstream(folder / "input.txt") << "20 down 0.5 0.25\n25 key R\n";
    ASSERT_EQ(RunGame("--headless --frames 30 --seed 9 --input " + File("input.txt") + " --record " + File("run.replay") + Data())
                  .status,
              0);
    const GameRun dump = RunGame("--replay-dump " + File("run.replay"));
    EXPECT_EQ(dump.status, 0);
    // The frame time is 1/60 as the nearest float, printed with nine significant digits, which are
    // enough to get the same float back.
    for (const char* line : {"stairrun replay, format 1\n", "seed 9\n", "size 540 960\n", "0 frame-time 0.0166666675\n",
                             "20 down 270 240\n", "25 key-down R\n", "26 key-up R\n", "frames 30\n", "result {"}) {
        EXPECT_THAT(dump.out, HasSubstr(line));
    }
}

struct Failure {
    // Goes into the environment variable that triggers the failure, and also names the test.
    const char* kind;
    const char* says;
};

class CrashReports : public ReplayRun, public ::testing::WithParamInterface<Failure> {};

// The report's replay holds the run up to the failure: played back, it ends where a run of
// as many frames ends.
TEST_P(CrashReports, CarryTheRunUpToTheFailure) {
    // The form is frame, colon, kind. Frames count from 0, so failing at frame 240 leaves 241
    // recorded frames, the failing one included.
    const std::string environment = std::string("STAIRRUN_TEST_FAIL=240:") + GetParam().kind;
    // Twenty seconds are 1200 frames at 1/60 s, so the failure comes long before the run would end
    // by itself.
    const GameRun crashed = RunGame("--headless --autoplay --seed 5 --seconds 20" + Data(), environment);
    EXPECT_NE(crashed.status, 0);
    EXPECT_THAT(crashed.out, Not(HasSubstr("result {")));
    // The matches point into the searched string, so they are valid as long as `crashed` and
    // `report` live. Searching a temporary string would leave them dangling.
    std::smatch named;
    ASSERT_TRUE(std::regex_search(crashed.out, named, std::regex("crash report written to (\\S+\\.txt)"))) << crashed.out;
    const std::string report = ReadBytes(named[1].str());
    EXPECT_THAT(report, HasSubstr("game version "));
    EXPECT_THAT(report, HasSubstr(GetParam().says));
    EXPECT_THAT(report, HasSubstr("frames recorded 241"));
    EXPECT_THAT(report, HasSubstr("last log lines:\n  info: failing on purpose at frame 240"));
    std::smatch replayName;
    ASSERT_TRUE(std::regex_search(report, replayName, std::regex("replay (\\S+\\.replay)")));

    // The replay from the report has no end record, so the game says that the run did not end
    // normally and still exits with 0.
    const GameRun replayed = RunGame("--headless --replay " + replayName[1].str() + Data("playback"));
    EXPECT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_THAT(replayed.out, HasSubstr("its run did not end normally"));
    // A healthy run with the same seed and 241 frames is the reference, since the crashed run
    // printed no result. Equality shows that the recording lost no frame and no input before the
    // failure.
    const GameRun straight = RunGame("--headless --autoplay --seed 5 --frames 241" + Data("straight"));
    EXPECT_EQ(Play(ResultOf(replayed)), Play(ResultOf(straight)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashReports,
                         ::testing::Values(Failure{"segv", "failure SIGSEGV"}, Failure{"abort", "failure SIGABRT"},
                                           Failure{"throw", "failure internal error: failure on purpose at frame 240"}),
                         test::CaseNames<&Failure::kind>{});

// An X server of our own for the window, so the frames have real, uneven frame times. Xvfb
// picks a free display itself (-displayfd) and says which once it takes connections; a loaded
// machine may take a while to get there, so the wait is long.
class VirtualDisplay {
public:
    static constexpr int kStartTimeoutMs = 60'000;

    VirtualDisplay() {
        installed_ = std::system("command -v Xvfb >/dev/null 2>&1") == 0;
        if (!installed_) return;
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe for Xvfb to name its display";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1024x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        display_ = ReadDisplay(fds[0]);
        close(fds[0]);
        if (display_.empty()) Stop();
    }
    ~VirtualDisplay() { Stop(); }
    bool installed() const { return installed_; }
    bool ready() const { return pid_ > 0; }
    const std::string& name() const { return display_; }
    const std::string& why() const { return why_; }

private:
    // The display number Xvfb writes once it is ready, as ":N"; empty, with why_ said, if none came.
    std::string ReadDisplay(int fd) {
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
        while (number.empty() || number.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd waiting{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
                why_ = "Xvfb did not take connections within " + std::to_string(kStartTimeoutMs / 1000) + " s";
                return {};
            }
            char ch;
            if (read(fd, &ch, 1) != 1) {
                why_ = "Xvfb stopped before it took connections";
                return {};
            }
            number += ch;
        }
        number.pop_back();
        return ":" + number;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    bool installed_ = false;
    std::string display_;
    std::string why_;
    pid_t pid_ = -1;
};

TEST_F(ReplayRun, ARunRecordedInAWindowReplaysHeadlessToTheSameResult) {
    VirtualDisplay display;
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed, so there is no window to record in (apt-get install xvfb)";
    // Installed but not started is a fault of this machine's set-up, not a reason to skip.
    ASSERT_TRUE(display.ready()) << display.why();
    const std::string environment = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + display.name() +
                                    " SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true";
    const GameRun windowed = RunGame("--autoplay --frames 240 --record " + File("window.replay") + Data(), environment);
    ASSERT_EQ(windowed.status, 0) << windowed.out;
    const platform::Replay replay = LoadReplay(folder / "window.replay");
    ASSERT_EQ(replay.frames.size(), 240u);
    ASSERT_TRUE(replay.result);
    int uneven = 0;  // frames whose time was measured, not the headless 1/60 s
    for (const auto& frame : replay.frames) uneven += frame.frameTime != 1.0f / 60;
    EXPECT_GT(uneven, 100);

    // The window played its sounds through the speakers; only a headless run counts them.
    json recorded = Play(json::parse(*replay.result));
    json replayed = Replayed(File("window.replay"));
    EXPECT_EQ(recorded["sounds"], json::object());
    recorded.erase("sounds");
    replayed.erase("sounds");
    EXPECT_EQ(replayed, recorded);

    // Played back in a window it keeps the recorded pace, and ends the same way.
    double recordedSeconds = 0;
    for (const auto& frame : replay.frames) recordedSeconds += frame.frameTime;
    const auto start = std::chrono::steady_clock::now();
    const GameRun inWindow = RunGame("--replay " + File("window.replay") + Data("window-playback"), environment);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(inWindow.status, 0) << inWindow.out;
    EXPECT_THAT(inWindow.out, HasSubstr("the replay ends as the recorded run did"));
    EXPECT_GT(took, 0.8 * recordedSeconds) << "a window replay runs at the recorded pace, not as fast as it can";
}

}  // namespace

// The game binary's command line and headless runs, run as a child process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/command_line.h"
#include "support/case_names.h"
#include "support/run_game.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::GameRun;
using test::RunGame;

// Starts each test with a temporary folder of its own, so one test's store, lock or layout file
// can't affect another. Tests that need an earlier run's saved values make that run themselves.
class GameBinary : public ::testing::Test {
protected:
    // The leading space lets this be appended straight after other arguments. RunGame's text is
    // shell syntax, which is why tests can also add redirections to it.
    std::string Data() const { return " --data-dir " + dataDir.string(); }
    test::TempFolder temp_{"app"};
    // Declared after temp_ because members are initialised in declaration order and this one reads
    // temp_.Path().
    const std::filesystem::path dataDir = temp_.Path();
};

// One refused command line. The arguments are shell text, so '' reaches the game as an empty
// argument, and message is only a part of the output that must appear.
struct BadFlag {
    const char* arguments;
    const char* message;
};

class BadCommandLine : public GameBinary, public ::testing::WithParamInterface<BadFlag> {};

// Status 2 means the command line itself was refused. Failures met later, such as a broken input
// script or a folder in use, give status 1 in the tests below.
TEST_P(BadCommandLine, ExitsWithStatusTwoSayingWhatIsWrongAndTheUsage) {
    // Data() goes first, so the --data-dir '' case gives the flag twice, and the empty second
    // value must still be refused.
    const GameRun run = RunGame(Data() + " " + GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.out, HasSubstr(GetParam().message));
    EXPECT_THAT(run.out, HasSubstr("usage: stairrun"));
}

// The limits are tried one step outside: level 0 and 1000001 around 1 to 1000000, and 86401
// seconds above 86400. The last two cases spell the same file as x.replay and ./x.replay, so
// comparing the two arguments as plain text would miss the second.
INSTANTIATE_TEST_SUITE_P(Flags, BadCommandLine,
                         ::testing::Values(BadFlag{"--bogus", "unknown option '--bogus'"},
                                           BadFlag{"--frames", "--frames needs a value"},
                                           BadFlag{"--frames -3", "--frames needs a whole number"},
                                           BadFlag{"--frames 10x", "got '10x'"},
                                           BadFlag{"--seconds 0", "--seconds needs a number of seconds above 0"},
                                           BadFlag{"--seed abc", "--seed needs a non-negative whole number"},
                                           BadFlag{"--size 540", "--size needs WIDTHxHEIGHT"},
                                           BadFlag{"--frames 5 --seconds 1", "not both"},
                                           BadFlag{"--levels 2", "--levels is for --autoplay"},
                                           BadFlag{"--autoplay --levels 0", "--levels needs a number of levels"},
                                           BadFlag{"--level 0", "--level needs a level number from 1 to 1000000"},
                                           BadFlag{"--level 1000001", "from 1 to 1000000, got '1000001'"},
                                           BadFlag{"--seconds 86401", "at most 86400 (a day), got '86401'"},
                                           BadFlag{"--data-dir ''", "--data-dir needs a file or folder name, got ''"},
                                           BadFlag{"--input ''", "--input needs a file or folder name"},
                                           BadFlag{"--replay x.replay --record x.replay", "--record would save over the replay"},
                                           BadFlag{"--replay x.replay --record ./x.replay", "--record would save over the replay"}),
                         test::CaseNames<&BadFlag::arguments>{});

// A refused command line leaves nothing behind: not the store, not the analytics log.
TEST_F(GameBinary, AnEmptyDataFolderIsRefusedBeforeAnythingIsWritten) {
    // Data() is left out and the shell first moves into dataDir. Anything the game wrote relative
    // to its working folder would therefore land there and make the is_empty check fail.
    const GameRun run = RunGame("--headless --frames 1 --data-dir ''", "cd " + dataDir.string() + " &&");
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(std::filesystem::is_empty(dataDir)) << "nothing written into the working folder";
}

// Two copies on one folder would each save over the other's progress: the second is refused
// while the first plays, and plays once it has gone.
// Whether another process holds the data folder's lock (our own try lets go at once).
bool LockHeldElsewhere(const std::filesystem::path& file) {
    // Without O_CREAT this look never makes the lock file itself. A file that isn't there yet
    // counts as not held.
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes flock return at once instead of waiting. Only EWOULDBLOCK means somebody else
    // has the lock; other errors count as not held. When the try succeeds, this process owns the
    // lock until the close below.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// A copy of the game that plays a whole day headless: it holds the folder until it is killed.
int StartLongRun(const std::string& data) {
    // exec puts the game in the place of the background shell, so the pid echoed from $! is the
    // game's own and a later kill reaches it. The game's output goes to /dev/null, which leaves
    // the pipe with nothing but the pid and lets pclose return while the game plays on.
    FILE* started = popen(("exec " + std::string(STAIRRUN_BINARY) + " --headless --seconds 86400" + data + " >/dev/null 2>&1 & echo $!").c_str(), "r");
    int pid = 0;
    if (!started || fscanf(started, "%d", &pid) != 1) pid = 0;
    if (started) pclose(started);
    return pid;
}

// Runs in three stages: wait until the first copy holds the lock, start a second copy against it,
// then kill the first and check that the folder can be used again.
TEST_F(GameBinary, ASecondCopyOnTheSameDataFolderIsRefused) {
    int first = StartLongRun(Data());
    // A pid of 0 means the start failed. It must not reach kill, where 0 addresses the test's own
    // process group.
    ASSERT_GT(first, 0);
    // However loaded the machine, the second copy starts only once the first holds the folder.
    bool held = false;
    // Up to 2000 looks with 10 ms between them, so at least 20 seconds before giving up. The
    // assignment inside the condition keeps the last answer for the checks after the loop.
    for (int tries = 0; tries < 2000 && !(held = LockHeldElsewhere(dataDir / "stairrun.lock")); ++tries) {
        // Signal 0 delivers nothing and only tells whether the process exists. LockHeldElsewhere
        // takes the lock for a moment when it is free, and a copy starting in that moment finds it
        // taken and quits.
        if (kill(first, 0) != 0) first = StartLongRun(Data());  // it lost a race with our own look
        usleep(10 * 1000);
    }
    // The second copy runs only when the lock was seen held. The result is kept and checked after
    // the kill, because a failing ASSERT returns from the test and would leave a day-long run
    // behind.
    const GameRun second = held ? RunGame("--headless --frames 1" + Data()) : GameRun{};
    kill(first, SIGKILL);
    ASSERT_TRUE(held) << "the first copy never held the folder";
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_THAT(second.out, HasSubstr("another copy of the game is playing on the data folder " + dataDir.string()));
    // The first copy was started by popen's shell and isn't a child of this test, so waitpid can't
    // be used on it. The loop polls until its pid is gone.
    for (int tries = 0; tries < 2000 && kill(first, 0) == 0; ++tries) usleep(10 * 1000);
    EXPECT_EQ(RunGame("--headless --frames 1" + Data()).status, 0) << "the folder is free once the first copy has gone";
}

// When saving stops the player is told on screen, once, and plays on from the saved values.
TEST_F(GameBinary, AStoreThatCannotBeSavedToIsNamedOnScreen) {
    // This run creates the store and saves level 3, the value that the read-only run further down
    // has to show again.
    ASSERT_EQ(RunGame("--headless --frames 1 --level 3" + Data()).status, 0);
    const std::filesystem::path layout = dataDir / "layout.json";
    // A run with a working store comes first as the baseline: if the notice were on screen all the
    // time, the later check would prove nothing.
    ASSERT_EQ(RunGame("--headless --frames 30 --ui-layout " + layout.string() + Data()).status, 0);
    std::ifstream saving(layout);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saving), {}).find("SavingNotice"), std::string::npos)
        << "no notice while saving works";
    // The header's write version above 2: SQLite opens the store read-only.
    std::fstream store(dataDir / "prefs.sqlite", std::ios::in | std::ios::out | std::ios::binary);
    // Byte 18 of an SQLite file is the write version and byte 19 the read version. Only the first
    // is changed, so the saved values can still be read.
    store.seekp(18);
    store.put(3);
    // Closing flushes the changed byte to the file before the next run opens it.
    store.close();
    const GameRun run = RunGame("--headless --frames 30 --ui-layout " + layout.string() + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("\"level\":3")) << "the saved level, not a fresh start";
    std::ifstream in(layout);
    const auto elements = nlohmann::json::parse(in)["elements"];
    const auto notice = std::find_if(elements.begin(), elements.end(), [](const auto& e) { return e["path"] == "Canvas/SavingNotice"; });
    // This has to stop the test when the notice is missing, since the next line dereferences the
    // iterator.
    ASSERT_NE(notice, elements.end()) << elements.dump();
    EXPECT_GT((*notice)["rect"][2].get<double>(), 100) << "a line across the screen";
}

TEST_F(GameBinary, PrefsOfAFolderThatIsNotThereCreateNothing) {
    // Two missing levels are named and the upper one is checked, so creating just the parent
    // folder would be noticed too.
    const GameRun run = RunGame("--prefs --data-dir " + (dataDir / "not" / "there").string());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dataDir / "not")) << "no folder made to print nothing";
}

TEST_F(GameBinary, HeadlessRunEndsWithOneResultLine) {
    // 90 frames at 60 a second make the 1.5 seconds expected below. Wall time depends on the
    // machine, so it only has to be non-negative.
    const GameRun run = RunGame("--headless --frames 90 --seed 5" + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    const size_t last = run.out.rfind("result ");
    ASSERT_NE(last, std::string::npos) << run.out;
    // The first newline after the last "result " must be the final character of the output, which
    // rules out both a later line and a missing line end.
    EXPECT_EQ(run.out.find('\n', last), run.out.size() - 1) << "the result is the last line";
    const auto result = nlohmann::json::parse(run.out.substr(last + 7));
    EXPECT_EQ(result["frames"], 90);
    EXPECT_NEAR(result["seconds"].get<double>(), 1.5, 1e-4);
    EXPECT_GE(result["wall_seconds"].get<double>(), 0.0);
    EXPECT_EQ(result["seed"], 5);
}

// A window's and a sound output's libraries, and everything they need, are loaded when a window
// or the speakers open; a headless start does without them. The loader's own trace (LD_DEBUG)
// names every library it maps.
TEST_F(GameBinary, HeadlessRunLoadsNoWindowOrSoundLibrary) {
    const GameRun run = RunGame("--headless --frames 1" + Data(), "LD_DEBUG=libs");
    ASSERT_EQ(run.status, 0) << run.out;
    // Checked before the three absences, which an empty trace would also satisfy.
    ASSERT_THAT(run.out, HasSubstr("libc.so.6")) << "the loader's trace is missing, so the check means nothing";
    EXPECT_THAT(run.out, Not(HasSubstr("libSDL2")));
    EXPECT_THAT(run.out, Not(HasSubstr("libX11")));
    EXPECT_THAT(run.out, Not(HasSubstr("libopenal")));
}

TEST_F(GameBinary, AutoplayedRunEndsOnceTheBotHasCompletedItsLevels) {
    // The budget is 120 seconds, or 7200 frames, and the run has to stop short of it once the
    // single level is completed. The fixed seed and level keep the run repeatable.
    const GameRun run = RunGame("--headless --seconds 120 --autoplay --levels 1 --seed 1 --level 1" + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    const size_t last = run.out.rfind("result ");
    ASSERT_NE(last, std::string::npos) << run.out;
    const auto result = nlohmann::json::parse(run.out.substr(last + 7));
    ASSERT_EQ(result["levels"].size(), 1u) << run.out;
    EXPECT_TRUE(result["levels"][0]["completed"].get<bool>());
    EXPECT_LT(result["frames"].get<int>(), 120 * 60) << "not the whole budget";
    EXPECT_NEAR(result["seconds"].get<double>(), result["frames"].get<int>() / 60.0, 1e-3);
}

TEST_F(GameBinary, SecondsAreTurnedIntoFrames) {
    const GameRun run = RunGame("--headless --seconds 0.5" + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("\"frames\":30"));
}

TEST_F(GameBinary, BrokenInputScriptNamesFileAndLine) {
    const std::filesystem::path script = dataDir / "moves.txt";
    std::ofstream(script) << "0 down 0.5 0.5\n# fine so far\n3 jump\n";
    const GameRun run = RunGame("--headless --input " + script.string() + Data());
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr("moves.txt:3:"));
}

TEST_F(GameBinary, PrefsPrintsTheSavedValues) {
    // A single frame is enough to save the level; the --prefs run then reads it back from the same
    // folder.
    ASSERT_EQ(RunGame("--headless --frames 1 --level 4" + Data()).status, 0);
    const GameRun run = RunGame("--prefs" + Data());
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("Level=4\n"));
}

TEST_F(GameBinary, OutputThatCannotBeWrittenIsAFailure) {
    // Standard output (and with it standard error) on a full device: only the status can tell.
    EXPECT_EQ(RunGame("--headless --frames 1" + Data() + " >/dev/full").status, 1) << "the result line";
    EXPECT_EQ(RunGame("--prefs" + Data() + " >/dev/full").status, 1) << "the saved values";
    EXPECT_EQ(RunGame("--help >/dev/full").status, 1) << "the usage";
}

// Vibration on (a tap on its button: a fresh install starts with it off), then four seconds of
// running straight ahead, into the first riders and the first obstacle.
std::filesystem::path VibrateAndRun(const std::filesystem::path& folder) {
    const std::filesystem::path script = folder / "run.txt";
    // The first number on each line is the frame. The second press lasts from frame 5 to 245,
    // which is 240 frames or four seconds at 60 a second.
    std::ofstream(script) << "0 down 0.13 0.927\n1 up\n5 down 0.5 0.4\n245 up\n250 up\n";
    return script;
}

TEST_F(GameBinary, TheResultLineCountsTheSoundsByName) {
    const GameRun run = RunGame("--headless --seed 5 --input " + VibrateAndRun(dataDir).string() + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    const auto result = nlohmann::json::parse(run.out.substr(run.out.rfind("result ") + 7));
    const auto& sounds = result["sounds"];
    // value() gives 0 for a sound that is not listed, so a missing one fails the comparison
    // instead of throwing.
    EXPECT_GE(sounds.value("tap", 0), 2) << sounds << ": the vibration button and the tap that starts play";
    EXPECT_GE(sounds.value("step", 0), 5) << sounds;
    EXPECT_FALSE(sounds.contains("complete")) << sounds;
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("haptic:"))) << "debug lines stay hidden";
}

TEST_F(GameBinary, VerboseShowsTheDesktopsHaptics) {
    // Same seed and script as the test above, so --verbose alone accounts for the haptic lines
    // appearing here.
    const GameRun run = RunGame("--headless --verbose --seed 5 --input " + VibrateAndRun(dataDir).string() + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("haptic: "));
}

TEST_F(GameBinary, PrefsShowTheSoundSwitch) {
    ASSERT_EQ(RunGame("--headless --frames 1" + Data()).status, 0);
    EXPECT_THAT(RunGame("--prefs" + Data()).out, HasSubstr("Sound=1\n"));
}

TEST_F(GameBinary, BrokenContentFolderIsAClearErrorNotACrash) {
    std::filesystem::create_directories(dataDir / "content");
    // Valid JSON with a component type the game doesn't know, so the failure comes from reading
    // the scene's meaning and not from its syntax. Status 1 shows an ordinary exit, where a crash
    // would end in a signal.
    std::ofstream(dataDir / "content" / "scene.json") << R"({"objects": [{"name": "a", "components": [{"type": "X"}]}]})";
    const GameRun run = RunGame("--headless --frames 1 --content " + (dataDir / "content").string() + Data());
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr("unknown component type 'X'"));
}

TEST(CommandLineParse, GoodFlagsLandInTheOptions) {
    // The seed is the largest unsigned 64-bit value, 2^64 - 1, which a parser going through a
    // signed type or a double would not keep exactly.
    const auto parsed = platform::ParseCommandLine(
        {"--headless", "--frames", "12", "--seed", "18446744073709551615", "--size", "720x1280", "--level", "3",
         "--autoplay", "--levels", "2", "--reduced-motion"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(*parsed.options.frames, 12);
    EXPECT_EQ(*parsed.options.seed, 18446744073709551615ull);
    EXPECT_EQ(parsed.options.width, 720);
    EXPECT_EQ(parsed.options.height, 1280);
    EXPECT_EQ(*parsed.options.level, 3);
    EXPECT_EQ(parsed.options.autoplayLevels, 2);
    EXPECT_TRUE(parsed.options.reducedMotion);
}

// A huge value (or unknown flag) is quoted clipped: the message still names the flag and
// shows how the value starts, but a 10 MB argument never floods the terminal.
TEST(CommandLineParse, AHugeValueIsQuotedClipped) {
    const std::string huge(100000, '9');
    // The added x makes the first three values malformed, while --level gets a number out of range
    // and --size a value without its x. The offending text is last in each line, so line.back()
    // gives the size the message must quote: 100001 bytes for --frames, 100002 for the unknown
    // flag.
    const std::vector<std::vector<std::string>> lines = {
        {"--frames", huge + "x"}, {"--seconds", huge + "x"}, {"--seed", huge + "x"}, {"--level", huge},
        {"--size", huge},         {"--autoplay", "--levels", huge}, {"--" + huge}};
    for (const std::vector<std::string>& line : lines) {
        const platform::CommandLineResult parsed = platform::ParseCommandLine(line);
        ASSERT_FALSE(parsed.ok()) << line.front();
        EXPECT_LT(parsed.error.size(), 200u) << line.front();
        EXPECT_THAT(parsed.error, HasSubstr("9999999999")) << line.front();
        EXPECT_THAT(parsed.error, HasSubstr(std::to_string(line.back().size()) + " bytes")) << line.front();
    }
}

}  // namespace

// The game binary with a picture: offscreen when there is no display, a screenshot on request.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_game.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::GameRun;
using test::RunGame;

// Each test gets its own fixture and so its own temporary folder, which keeps the screenshots and
// saved data of one run of the game away from the next.
class WindowRun : public ::testing::Test {
protected:
    // Reads the width and height of a PNG from its header.
    static std::pair<int, int> PngSize(const std::filesystem::path& file) {
        // A PNG starts with an 8-byte signature, then the IHDR chunk's length and name, 4 bytes
        // each, so the width is at byte 16 and the height at byte 20. The buffer is zeroed first:
        // a missing file leaves no "PNG" in it, and the result is {0, 0}, which matches no size
        // asked for.
        std::ifstream in(file, std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (std::string(reinterpret_cast<char*>(header + 1), 3) != "PNG") return {0, 0};
        // PNG numbers are big-endian, so the first byte is the highest. A width of 90 is stored as
        // 00 00 00 5A.
        auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
        return {be32(16), be32(20)};
    }
    test::TempFolder temp_{"window"};
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // reads the folder's path.
    const std::filesystem::path dir = temp_.Path();
};

// Goes in front of the game's command line. Unsetting the three variables hides a developer's own
// display and driver choice, so the run behaves as on a machine with no screen.
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER MESA_SHADER_CACHE_DISABLE=true";

TEST_F(WindowRun, AScreenshotOfTheSizeAskedForIsWrittenAfterTheFramesAndItsPlaceIsSaid) {
    const std::filesystem::path shot = dir / "shot.png";
    const GameRun run = RunGame("--frames 3 --size 90x160 --screenshot " + shot.string() + " --data-dir " + dir.string(), kNoDisplay);
    // Where no window can be opened even offscreen, the test says nothing about the game and is
    // skipped. Both the failed status and the message are needed, so another kind of failure still
    // reaches the assertion below.
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("screenshot written to " + shot.string()));
    EXPECT_EQ(PngSize(shot), std::make_pair(90, 160));
}

TEST_F(WindowRun, WithNoDisplayAPlainRunGoesOffscreenAndLeavesAScreenshotInTheDataFolder) {
    // Neither --frames nor --screenshot is given: the frame count in the message and the file's
    // name and place are the game's own defaults for a run without a display.
    const GameRun run = RunGame("--size 45x80 --data-dir " + dir.string(), kNoDisplay);
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("no display; running 120 frames offscreen"));
    EXPECT_EQ(PngSize(dir / "screenshot.png"), std::make_pair(45, 80));
}

// No file can grow past 512 bytes in the game's process, as on a full disk; the signal that
// would end it instead is ignored, so its writes fail.
constexpr const char* kFullDisk = "trap '' XFSZ; ulimit -f 1; ";

TEST_F(WindowRun, AScreenshotThatCannotBeWrittenIsAFailureAndLeavesTheOldFileWhole) {
    const std::filesystem::path shot = dir / "shot.png";
    // The stream is a temporary, closed at the end of this statement, so the old text is on disk
    // before the game starts. It is written by the test's process, which the size limit does not
    // bind.
    std::ofstream(shot) << "the old picture";
    // The limit and the ignored signal are set in the shell and inherited through env by the game.
    // The picture has to come out larger than the limit for its writing to fail.
    const GameRun run = RunGame("--frames 3 --size 90x160 --screenshot " + shot.string() + " --data-dir " + dir.string(),
                                std::string(kFullDisk) + kNoDisplay);
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("cannot write " + shot.string() + ": "));
    EXPECT_THAT(run.out, Not(HasSubstr("screenshot written")));
    std::ifstream in(shot);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old picture");
    // An intact old file is not enough: a half-written temporary beside it would pile up in the
    // player's folder, so the whole folder is searched for one.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
    }
}

TEST_F(WindowRun, EndsWithTheResultLineOfAHeadlessRunAndItsFrameTimes) {
    const GameRun run = RunGame("--frames 4 --size 45x80 --seed 3 --data-dir " + dir.string(), kNoDisplay);
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    // The last match is taken, in case the word turns up in earlier output. The 7 skips "result "
    // itself; if no newline follows, the length is huge and substr stops at the end of the text.
    const size_t last = run.out.rfind("result ");
    ASSERT_NE(last, std::string::npos) << run.out;
    const size_t end = run.out.find('\n', last);
    const auto result = nlohmann::json::parse(run.out.substr(last + 7, end - last - 7));
    EXPECT_EQ(result["frames"], 4);
    EXPECT_EQ(result["seed"], 3);
    EXPECT_GT(result["first_frame_seconds"].get<double>(), 0);
    EXPECT_GT(result["frame_ms"]["median"].get<double>(), 0) << "three frames followed the first";
    // These hold whatever the machine's speed: a median cannot exceed the 99th percentile, and a
    // frame over 33.3 ms is also over 16.7 ms.
    EXPECT_LE(result["frame_ms"]["median"].get<double>(), result["frame_ms"]["p99"].get<double>());
    EXPECT_GE(result["frame_ms"]["over_16_7"].get<int>(), result["frame_ms"]["over_33_3"].get<int>());
}

// Chosen by the driver even where a display is named: the frames are the fixed 1/60 s of a
// headless run, so the same run gives the same picture to the byte.
TEST_F(WindowRun, TheOffscreenDriverGivesFrameExactPicturesAndTheLayoutBesideThem) {
    constexpr const char* kOffscreenDriver = "env DISPLAY=:4242 SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true";
    std::string pictures[2];
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path shot = dir / ("run" + std::to_string(i) + ".png");
        // Each run has a data folder of its own, so nothing the first run saves can change the
        // second. The layout file is shared and is read after the loop, when the second run has
        // written it.
        const std::filesystem::path data = dir / ("data" + std::to_string(i));
        const GameRun run = RunGame("--autoplay --seed 2 --frames 150 --size 90x160 --screenshot " + shot.string() +
                                        " --ui-layout " + (dir / "layout.json").string() + " --data-dir " + data.string(),
                                    kOffscreenDriver);
        if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
        ASSERT_EQ(run.status, 0) << run.out;
        std::ifstream in(shot, std::ios::binary);
        pictures[i].assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two missing or empty pictures would compare equal, so the size is checked first.
    EXPECT_GT(pictures[0].size(), 100u);
    // Compared inside EXPECT_TRUE so that a difference does not print two whole PNG files into the
    // log.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "two runs of the same frames differ";
    std::ifstream layout(dir / "layout.json");
    const std::string text((std::istreambuf_iterator<char>(layout)), {});
    EXPECT_THAT(text, HasSubstr("\"Canvas/PanelHUD/HealthBar\"")) << "the HUD shows while he runs";
    // Matches the text, not parsed JSON, so it also depends on the indentation and on sizes being
    // written as floats.
    EXPECT_THAT(text, HasSubstr("\"screen\": [\n  90.0,\n  160.0"));
}

TEST_F(WindowRun, AScreenshotNeedsAPicture) {
    // Needs no display settings and no skip, since --headless asks for no window. Status 2 sets a
    // refused command line apart from the 1 of a screenshot that failed to be written.
    const GameRun run = RunGame("--headless --screenshot x.png --data-dir " + dir.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.out, HasSubstr("--screenshot needs a picture: drop --headless"));
}

}  // namespace

// The game binary with a picture: offscreen when there is no display, a screenshot on request.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;

using test::GameRun;
using test::RunGame;

class WindowRun : public ::testing::Test {
protected:
    // Reads the width and height of a PNG from its header.
    static std::pair<int, int> PngSize(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (std::string(reinterpret_cast<char*>(header + 1), 3) != "PNG") return {0, 0};
        auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
        return {be32(16), be32(20)};
    }
    test::TempFolder temp_{"window"};
    const std::filesystem::path dir = temp_.Path();
};

constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER MESA_SHADER_CACHE_DISABLE=true";

TEST_F(WindowRun, AScreenshotOfTheSizeAskedForIsWrittenAfterTheFramesAndItsPlaceIsSaid) {
    const std::filesystem::path shot = dir / "shot.png";
    const GameRun run = RunGame("--frames 3 --size 90x160 --screenshot " + shot.string() + " --data-dir " + dir.string(), kNoDisplay);
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("screenshot written to " + shot.string()));
    EXPECT_EQ(PngSize(shot), std::make_pair(90, 160));
}

TEST_F(WindowRun, WithNoDisplayAPlainRunGoesOffscreenAndLeavesAScreenshotInTheDataFolder) {
    const GameRun run = RunGame("--size 45x80 --data-dir " + dir.string(), kNoDisplay);
    if (run.status != 0 && run.out.find("cannot open a window") != std::string::npos) GTEST_SKIP() << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("no display; running 120 frames offscreen"));
    EXPECT_EQ(PngSize(dir / "screenshot.png"), std::make_pair(45, 80));
}

TEST_F(WindowRun, AScreenshotNeedsAPicture) {
    const GameRun run = RunGame("--headless --screenshot x.png --data-dir " + dir.string());
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.out, HasSubstr("--screenshot needs a picture: drop --headless"));
}

}  // namespace

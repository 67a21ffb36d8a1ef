// The golden runs at other frame rates, as a phone that cannot hold 60 frames a second plays
// them: the same levels, seeds and players (the bot, or the script's finger), with every frame
// as long as the rate gives. The runs differ in their details, but each ends as a level ends,
// completed or by a death, and nobody falls through the course or runs past its end; where
// the player plays it the same way, it ends the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/StaticState.h"
#include "platform/app/command_line.h"
#include "platform/app/prepared_game.h"
#include "platform/app/run_result.h"
#include "platform/device/device.h"
#include "support/temp_folder.h"

namespace {

const std::filesystem::path kGolden = std::filesystem::path(STAIRRUN_TEST_FIXTURES).parent_path() / "golden";

// A golden run's recorded arguments (runs.txt), with its input script found in the folder.
std::vector<std::string> RecordedArguments(const std::string& name) {
    std::ifstream in(kGolden / "runs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != name) continue;
        std::vector<std::string> args;
        while (words >> word) {
            if (!args.empty() && args.back() == "--input") word = (kGolden / word).string();
            args.push_back(word);
        }
        return args;
    }
    ADD_FAILURE() << name << " is not in runs.txt";
    return {};
}

nlohmann::json StoredResult(const std::string& name) {
    std::ifstream in(kGolden / "results.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + " ", 0) == 0) return nlohmann::json::parse(line.substr(name.size() + 1));
    }
    ADD_FAILURE() << name << " is not in results.txt";
    return nullptr;
}

void InstallHeadlessDevices(const std::filesystem::path& dataFolder, bool) {
    platform::InstallLocalDeviceBackends(dataFolder, platform::AudioOutput::Recording);
}

// Plays the run for as much game time as it was recorded for, at `rate` frames a second.
nlohmann::json PlayedAt(const std::string& name, int rate, const std::filesystem::path& data) {
    std::vector<std::string> args = RecordedArguments(name);
    args.insert(args.end(), {"--headless", "--data-dir", data.string()});
    const platform::CommandLineResult parsed = platform::ParseCommandLine(args);
    if (!parsed.ok()) return "bad arguments: " + parsed.error;
    ResetStaticGameState();
    platform::PreparedGame game(parsed.options, STAIRRUN_SOURCE_CONTENT_DIR, InstallHeadlessDevices);
    if (game.Prepare()) return "the game did not start";
    // As much game time as the golden run had: below the rate the clock steps, a frame counts less.
    const double seconds = parsed.options.seconds.value_or(20);
    platform::Engine& engine = game.engine();
    while (engine.time().time() < seconds - 1e-6 && !(game.bot() && game.bot()->Finished())) engine.RunFrame(1.0f / rate);
    return platform::RunResult(game.engine(), game.seed(), 0);
}

struct GoldenAtRate {
    const char* run;
    int rate;  // [Units: frames per second]
    // Whether this player ends the same way as at 60: the script's runner always does; the bot
    // is a player of its own, which at some rates picks a lane an obstacle sweeps.
    bool sameEnd;
};

class FrameRate : public ::testing::TestWithParam<GoldenAtRate> {};

// Within the golden run's game time the level ends, completed or by a death, with the runner on
// the course: on a segment at or above the one the golden run ended on, not past its end.
TEST_P(FrameRate, EndsOnTheCourse) {
    const test::TempFolder temp("frame-rate");
    const nlohmann::json golden = StoredResult(GetParam().run);
    const nlohmann::json played = PlayedAt(GetParam().run, GetParam().rate, temp.Path());
    ASSERT_TRUE(played.is_object()) << played.dump();
    const std::string state = played["state"];
    EXPECT_TRUE(state == "COMPLETE" || (state == "GAMEOVER" && played["runner"]["dead"] == true)) << played.dump();
    const double y = played["runner"]["y"], z = played["runner"]["z"];
    EXPECT_NEAR(y, 10 * std::round(y / 10), 0.5) << "every jump down is 10 lower: " << played.dump();
    EXPECT_GE(y, golden["runner"]["y"].get<double>() - 0.5) << played.dump();
    EXPECT_LE(z, golden["runner"]["z"].get<double>() + 20) << played.dump();
    if (GetParam().sameEnd) {
        EXPECT_EQ(played["state"], golden["state"]) << played.dump();
        EXPECT_EQ(played["runner"]["dead"], golden["runner"]["dead"]) << played.dump();
        EXPECT_NEAR(y, golden["runner"]["y"].get<double>(), 0.5) << played.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameRate,
    ::testing::Values(GoldenAtRate{"level1-win", 60, true}, GoldenAtRate{"level1-win", 30, true},
                      GoldenAtRate{"level1-win", 20, false}, GoldenAtRate{"level1-win", 15, true},
                      GoldenAtRate{"level1-win", 12, true}, GoldenAtRate{"level1-win", 10, true},
                      GoldenAtRate{"level2-win-diamonds", 60, true}, GoldenAtRate{"level2-win-diamonds", 30, true},
                      GoldenAtRate{"level2-win-diamonds", 15, false}, GoldenAtRate{"level2-win-diamonds", 12, false},
                      GoldenAtRate{"level2-win-diamonds", 10, false}, GoldenAtRate{"death-by-obstacle", 60, true},
                      GoldenAtRate{"death-by-obstacle", 30, true}, GoldenAtRate{"death-by-obstacle", 15, true},
                      GoldenAtRate{"death-by-obstacle", 12, true}, GoldenAtRate{"death-by-obstacle", 10, true},
                      GoldenAtRate{"death-at-finish", 60, true}, GoldenAtRate{"death-at-finish", 30, true},
                      GoldenAtRate{"death-at-finish", 15, true}, GoldenAtRate{"death-at-finish", 12, true},
                      GoldenAtRate{"death-at-finish", 10, true}),
    [](const auto& info) {
        std::string name = std::string(info.param.run) + "_at_" + std::to_string(info.param.rate);
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace

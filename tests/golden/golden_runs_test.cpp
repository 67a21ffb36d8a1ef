// The golden runs: recorded replays of whole levels whose result lines are kept beside them.
// A change that alters play makes one end differently; when that is intended, re-record them
// with tools/golden-runs, which prints what changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_game.h"

namespace {

const std::filesystem::path kGolden = std::filesystem::path(STAIRRUN_TEST_FIXTURES).parent_path() / "golden";

struct GoldenRun {
    std::string name;
    nlohmann::json result;
};

std::vector<GoldenRun> StoredResults() {
    std::vector<GoldenRun> runs;
    std::ifstream in(kGolden / "results.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        runs.push_back({line.substr(0, space), nlohmann::json::parse(line.substr(space + 1))});
    }
    return runs;
}

// What a replay repeats: the bot's list of levels exists only while the bot plays.
nlohmann::json Play(nlohmann::json result) {
    result.erase("wall_seconds");
    result.erase("levels");
    return result;
}

TEST(GoldenRuns, EachReplayEndsWithItsStoredResult) {
    const std::vector<GoldenRun> runs = StoredResults();
    ASSERT_EQ(runs.size(), 4u) << "tests/golden/results.txt lists the four golden runs";
    char pattern[] = "/tmp/stairrun-golden-XXXXXX";
    const std::filesystem::path data = mkdtemp(pattern);
    for (const GoldenRun& run : runs) {
        SCOPED_TRACE(run.name);
        const test::GameRun played = test::RunGame("--headless --replay-anyway --replay " + (kGolden / (run.name + ".replay")).string() +
                                                   " --data-dir " + (data / run.name).string());
        const size_t at = played.out.rfind("result {");
        ASSERT_NE(at, std::string::npos) << played.out;
        const std::string line = played.out.substr(at + 7, played.out.find('\n', at) - at - 7);
        EXPECT_EQ(Play(nlohmann::json::parse(line)).dump(), Play(run.result).dump())
            << "the play changed; if that is intended, re-record with tools/golden-runs\n"
            << played.out;
    }
    std::filesystem::remove_all(data);
}

}  // namespace

// The whole game played by the bot in one headless run of the game binary: two levels from an
// empty data folder, with what is saved and reported afterwards.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bot/Autoplay.h"
#include "pickups/XMultiplier.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/run_game.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;

constexpr int kSeed = 1;  // courses the bot gets through on both levels, with a diamond on the second

// Both runs of the game binary share one data folder: the first plays and saves, the second reads
// the save back with --prefs. The helpers turn what the runs leave behind, printed text and a
// file, into something a test can check.
class AutoplayedRun : public ::testing::Test {
protected:
    // The leading space lets this be appended straight after the other arguments.
    std::string Data() const { return " --data-dir " + dataDir.string(); }

    // Gives null when no result line was printed, so the caller can fail with the whole output
    // instead of on a parse error.
    static nlohmann::json ResultLine(const std::string& out) {
        const size_t at = out.rfind("result {");
        if (at == std::string::npos) return nullptr;
        // The 7 skips "result " and keeps the opening brace. If the output ends without a newline,
        // find gives npos, the length becomes huge and substr stops at the end of the text.
        return nlohmann::json::parse(out.substr(at + 7, out.find('\n', at) - at - 7));
    }
    // An unreadable file gives an empty string, which the searches for Start and Complete events
    // then report.
    std::string Analytics() const {
        std::ifstream file(dataDir / "analytics.jsonl");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Must stay above dataDir: members are initialised in the order they are declared, and dataDir
    // asks temp_ for its path.
    test::TempFolder temp_{"autoplay"};
    const std::filesystem::path dataDir = temp_.Path();
};

TEST_F(AutoplayedRun, TheBotCompletesTwoLevelsAndTheSaveHoldsTheirMultipliedDiamonds) {
    const test::GameRun run =
        test::RunGame("--headless --autoplay --levels 2 --seconds 90 --seed " + std::to_string(kSeed) + Data());
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json result = ResultLine(run.out);
    ASSERT_TRUE(result.is_object()) << run.out;
    const nlohmann::json& levels = result["levels"];
    ASSERT_EQ(levels.size(), 2u) << result.dump();
    // What the save should hold: 3 diamonds at factor 4 and 2 at factor 5 would make 12 + 10 = 22.
    int total = 0;
    for (int i = 0; i < 2; ++i) {
        const nlohmann::json& level = levels[static_cast<size_t>(i)];
        SCOPED_TRACE(level.dump());
        EXPECT_EQ(level["level"], i + 1);
        EXPECT_TRUE(level["completed"].get<bool>());
        EXPECT_GE(level["multiplier"].get<int>(), 1);
        EXPECT_LE(level["multiplier"].get<int>(), 10);
        EXPECT_GT(level["hung"].get<int>(), 0) << "enemies climbed on";
        total += level["diamonds"].get<int>() * level["multiplier"].get<int>();
    }
    EXPECT_EQ(result["state"], "COMPLETE") << "the bot stops on the second complete panel";

    const test::GameRun prefs = test::RunGame("--prefs" + Data());
    ASSERT_EQ(prefs.status, 0) << prefs.out;
    // The newline in the pattern ends the number, so a stored 30 would not pass as 3. Two levels
    // completed from an empty folder leave the third as the next to play.
    EXPECT_THAT(prefs.out, HasSubstr("Level=3\n"));
    EXPECT_THAT(prefs.out, HasSubstr("Diamond=" + std::to_string(total) + "\n")) << result.dump();

    const std::string analytics = Analytics();
    for (const char* level : {"1", "2"}) {
        for (const char* status : {"Start", "Complete"}) {
            // For level 1 this looks for "status":"Start","progression":"1", so the two keys must
            // stay next to each other, in this order and without spaces.
            EXPECT_THAT(analytics, HasSubstr(std::string(R"("status":")") + status + R"(","progression":")" + level + "\""))
                << status << " " << level;
        }
    }
    EXPECT_THAT(analytics, ::testing::Not(HasSubstr(R"("status":"Fail")")));
}

}  // namespace

namespace {

// Which tile the bot's report credits: the one the runner's collider stands in, as the tiles'
// triggers see him, not the one under his root.

struct StandCase {
    const char* name;
    float z;  // the runner's root
    int factor;
};

// Lays two tiles whose triggers reach from z 0.1 to 4.9 and from 5.1 to 9.9.
class TileUnderTheRunner : public test::EngineTest, public ::testing::WithParamInterface<StandCase> {
protected:
    // Two tiles 5 deep as the finish zone lays them: triggers 4.8 deep with 0.2 between them.
    void SetUp() override {
        for (int n = 1; n <= 2; ++n) {
            platform::GameObject* tile = platform::GameObject::Create("Tile" + std::to_string(n));
            tile->transform()->SetPosition({0, 0.02f, 5.0f * n - 2.5f});
            tile->transform()->SetLocalScale({24, 0.1f, 4.8f});
            auto* box = tile->AddComponent<platform::BoxCollider>();
            // The collider's size and centre are scaled by the tile: 20 high becomes 2, and the
            // centre at 10 lifts it by 1. The trigger so stands on the tile, from y 0.02 to 2.02,
            // where the capsule's 0.05 to 1.85 fits inside.
            box->SetSize({1, 20, 1});
            box->SetCenter({0, 10, 0});
            box->SetTrigger(true);
            tile->AddComponent<XMultiplier>()->Multiplier = n;
        }
    }
};

TEST_P(TileUnderTheRunner, IsTheFirstTileHisColliderOverlaps) {
    platform::GameObject* runner = platform::GameObject::Create("Player");
    runner->transform()->SetPosition({1, 0, GetParam().z});
    auto* capsule = runner->AddComponent<platform::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.95f, 0});
    Frames(1);
    EXPECT_EQ(TileFactorUnder(*capsule), GetParam().factor);
}

// The capsule reaches 0.3 either way from the root. At 5 it covers 4.7 to 5.3, touches both
// triggers and counts for the first; at 10.15 it begins at 9.85, still inside the second; at -1 it
// ends at -0.7, short of both, which gives 0.
INSTANTIATE_TEST_SUITE_P(Stands, TileUnderTheRunner,
                         ::testing::Values(StandCase{"InTheFirst", 2.5f, 1}, StandCase{"InTheSecond", 7, 2},
                                           StandCase{"RootInTheGapBetweenTwo", 5, 1},
                                           StandCase{"RootJustPastTheLastTile", 10.15f, 2},
                                           StandCase{"ShortOfTheFirstTile", -1, 0}),
                         test::CaseNames{});

}  // namespace

// The page's test hook state and the options a page address carries; no browser needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/app/page_report.h"
#include "support/engine_fixture.h"

namespace {

using platform::PageArgumentsFromQuery;

// Two game states, STARTING and SETTINGS, share the page's name MENU, so the page's name cannot be
// turned back into the game's state. The others listed keep their names.
TEST(PageReport, GameStatesReadAsThePageNamesThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"STARTING", "MENU"},     {"SETTINGS", "MENU"},   {"PLAYING", "PLAYING"},
        {"LEVELEND", "LEVELEND"}, {"COMPLETE", "COMPLETE"}, {"GAMEOVER", "GAMEOVER"},
    };
    for (const auto& [game, page] : cases) EXPECT_EQ(platform::PageStateName(game), page) << game;
}

// The game's report fields read the running engine's scene, as they do in the page.
using PageStateTest = test::EngineTest;

TEST_F(PageStateTest, CarriesThePageFieldsBesideTheGameOnes) {
    platform::PageStatus status;
    status.frame = 42;
    status.timeScale = 0;
    status.hidden = true;
    status.cssSize = {390, 844};
    status.pixelSize = {585, 1266};
    status.renderScale = 1.5;
    status.contextLost = true;
    const nlohmann::json state = platform::PageStateJson(status);
    EXPECT_EQ(state["frame"], 42);
    EXPECT_EQ(state["timeScale"], 0.0);
    EXPECT_EQ(state["hidden"], true);
    EXPECT_EQ(state["contextLost"], true);
    EXPECT_EQ(state["canvas"], (nlohmann::json{{"cssWidth", 390.0}, {"cssHeight", 844.0},
                                               {"pixelWidth", 585.0}, {"pixelHeight", 1266.0}, {"renderScale", 1.5}}));
    // The game's own report fields come along, its state under the page's name; with no runner
    // in the scene, runner is null.
    for (const char* name : {"state", "level", "diamonds"}) EXPECT_TRUE(state.contains(name)) << name;
    ASSERT_TRUE(state["state"].is_string());
    EXPECT_NE(state["state"], "STARTING");
    EXPECT_TRUE(state["runner"].is_null());
    // The game's page field replaces its result line's: the saved total, not the level's.
    EXPECT_TRUE(state["diamonds"].is_number()) << state["diamonds"];
}

// A valued option becomes two arguments, the flag and its decoded value. A switch such as autoplay
// becomes one, and 0 or false leaves it out. In `%37%31` the escapes are the digits 7 and 1,
// giving 71. A bare `record` gets a default file name, since the flag needs one.
TEST(PageReport, QueriesBecomeCommandLines) {
    struct Case {
        const char* query;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?seed=7", {"--seed", "7"}},
        {"seed=7&level=3", {"--seed", "7", "--level", "3"}},
        {"?&&seed=7&", {"--seed", "7"}},
        {"?autoplay", {"--autoplay"}},
        {"?autoplay=1&levels=2", {"--autoplay", "--levels", "2"}},
        {"?autoplay=0", {}},
        {"?autoplay=false&seed=1", {"--seed", "1"}},
        {"?seed=%37%31", {"--seed", "71"}},
        {"?level=%zz", {"--level", "%zz"}},  // a broken escape stays as written
        {"?level=1+2", {"--level", "1 2"}},
        {"?seed", {"--seed", ""}},  // the command line then says --seed needs a number
        {"?record&seed=3", {"--record", "stairrun.replay", "--seed", "3"}},
        {"?record=0", {}},
        {"?replay=runs%2Fa.replay&replay-anyway", {"--replay", "runs/a.replay", "--replay-anyway"}},
    };
    for (const Case& c : cases) {
        const platform::PageArguments parsed = PageArgumentsFromQuery(c.query);
        EXPECT_TRUE(parsed.ok()) << c.query << ": " << parsed.error;
        EXPECT_EQ(parsed.args, c.args) << c.query;
    }
}

// One refused name empties the whole argument list: in `?seed=1&data-dir=/tmp` the good seed comes
// first and is still not returned. Names are case-sensitive, so `Seed` is refused too.
TEST(PageReport, QueriesForWhatAPageCannotDoAreRefusedByName) {
    for (const char* query : {"?headless", "?seed=1&data-dir=/tmp", "?screenshot=a.png", "?Seed=1", "?%73eed2=1"}) {
        const platform::PageArguments parsed = PageArgumentsFromQuery(query);
        EXPECT_FALSE(parsed.ok()) << query;
        EXPECT_TRUE(parsed.args.empty()) << query;
    }
    EXPECT_NE(PageArgumentsFromQuery("?seed=1&frames=9").error.find("'frames'"), std::string::npos);
}

// Checking is split in two steps. The query parser accepts known names whatever their values, and
// ParseCommandLine then judges the values, so its error has to contain the flag. `levels=2` has a
// sound number but is an error without autoplay.
TEST(PageReport, BadValuesAreLeftToTheCommandLineWhichNamesThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"?seed=x", "--seed"}, {"?seed", "--seed"}, {"?level=0", "--level"}, {"?levels=2", "--levels"},
    };
    for (const auto& [query, flag] : cases) {
        const platform::PageArguments parsed = PageArgumentsFromQuery(query);
        // The arguments are passed on in the next step, so a query refused at this stage would
        // make the command-line check meaningless.
        ASSERT_TRUE(parsed.ok()) << query;
        const platform::CommandLineResult line = platform::ParseCommandLine(parsed.args);
        EXPECT_NE(line.error.find(flag), std::string::npos) << query << ": " << line.error;
    }
}

}  // namespace

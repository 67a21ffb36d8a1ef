// The finish zone's tiles: the stopped runner's tile multiplies the level's diamonds, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "flow/GameController.h"
#include "pickups/XMultiplier.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/store/prefs.h"
#include "player/Player.h"
#include "support/case_names.h"
#include "support/game_fixture.h"

namespace {

using platform::GameObject;

// Puts XMultiplier tiles under a runner placed at the origin and checks when a tile pays out, how
// much, and how its colour flashes. The fixture builds an engine and finds the player, and Tile()
// assembles one tile by hand; the tests then set the game state, or start the effect directly, and
// run frames so the tile can act. GameController's total, level and state are static and not tied
// to one engine, so a test sets the ones it checks before its frames run.
class MultiplierTiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = test::GameEngine();
        // The lookup below uses its result unchecked, so the Player has to be in the scene by the
        // end of this frame.
        Frames(1);
        player = GameObject::FindWithTag("Player")->GetComponent<Player>();
        player->transform()->SetPosition({0, 0, 0});
    }
    // Ends the engine while prefs_ still exists; player is borrowed from the engine's scene and
    // must not be used after this.
    void TearDown() override { engine_.reset(); }
    void Frames(int n) { test::RunFrames(*engine_, n); }
    // A tile of 4 x 4 centred at (x, 0, z), its trigger reaching up past the runner's knees.
    XMultiplier* Tile(int multiplier, float x, float z) {
        GameObject* tile = GameObject::Create("Tile x" + std::to_string(multiplier));
        tile->transform()->SetPosition({x, 0, z});
        auto* trigger = tile->AddComponent<platform::BoxCollider>();
        trigger->SetSize({4, 1, 4});
        // Raised by half its height, the box spans y 0 to 1 and reaches 2 units from the centre in
        // x and z.
        trigger->SetCenter({0, 0.5f, 0});
        trigger->SetTrigger(true);
        // A new material for each tile, so colouring or flashing one cannot tint another.
        tile->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(std::make_shared<platform::Material>());
        tile->GetComponent<platform::MeshRenderer>()->material()->SetColor({0.2f, 0.8f, 0.4f});
        auto* tileComponent = tile->AddComponent<XMultiplier>();
        tileComponent->Multiplier = multiplier;
        return tileComponent;
    }
    Player* player = nullptr;

private:
    test::TempPrefs prefs_;
    std::unique_ptr<platform::Engine> engine_;
};

struct TileCase {
    const char* name;
    GameState state;
    bool stopped;  // the runner's finish turn has set isDead
    int earned;
    int multiplier;
    int total;  // GameController::Diamond afterwards, from 10
    GameState after;
    // What stands in the tile: the runner, or (with the runner stopped elsewhere) a body of
    // another tag, as a thrown enemy or a knocked brick that came to rest there.
    const char* occupant = "Player";
};

class TileCompletion : public MultiplierTiles, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileCompletion, ActsOnlyForTheStoppedRunnerInTheFinishZone) {
    const TileCase& c = GetParam();
    Tile(c.multiplier, 0, 0);
    GameController::Diamond = 10;
    GameController::Ins()->earnedDiamond = c.earned;
    GameController::State = c.state;
    player->isDead = c.stopped;
    if (std::string(c.occupant) != "Player") {
        player->transform()->SetPosition({0, 0, 40});
        GameObject* body = GameObject::Create(c.occupant);
        body->SetTag(c.occupant);
        body->transform()->SetPosition({0, 0.5f, 0});
        body->AddComponent<platform::Rigidbody>()->SetKinematic(true);
        body->AddComponent<platform::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    Frames(3);
    EXPECT_EQ(GameController::Diamond, c.total);
    EXPECT_EQ(GameController::State, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TileCompletion,
    ::testing::Values(TileCase{"StoppedInTheFinishZone", LEVELEND, true, 3, 4, 10 + 12, COMPLETE},
                      TileCase{"MultiplierOneAddsTheCountUnchanged", LEVELEND, true, 3, 1, 13, COMPLETE},
                      TileCase{"NoDiamondsLeaveTheTotal", LEVELEND, true, 0, 10, 10, COMPLETE},
                      TileCase{"StillRunning", LEVELEND, false, 3, 4, 10, LEVELEND},
                      TileCase{"StoppedWhilePlaying", PLAYING, true, 3, 4, 10, PLAYING},
                      TileCase{"AThrownEnemyInTheTile", LEVELEND, true, 3, 4, 10, LEVELEND, "Enemy"},
                      TileCase{"ABrickLyingInTheTile", LEVELEND, true, 3, 4, 10, LEVELEND, "Brick"}),
    test::CaseNames{});

TEST_F(MultiplierTiles, AtTheLimitOfTheCountsTheTotalStopsThere) {
    Tile(4, 0, 0);
    // Only 5 below the limit, while the award of 4,000,000,000 is itself above int's
    // 2,147,483,647, so both the product and the sum must be capped rather than wrap.
    GameController::Diamond = std::numeric_limits<int>::max() - 5;
    GameController::Ins()->earnedDiamond = 1'000'000'000;  // times 4 is past the int range too
    GameController::Level = std::numeric_limits<int>::max();
    GameController::State = LEVELEND;
    player->isDead = true;
    Frames(3);
    EXPECT_EQ(GameController::State, COMPLETE);
    EXPECT_EQ(GameController::Diamond, std::numeric_limits<int>::max());
    EXPECT_EQ(platform::Prefs::GetInt("Diamond"), std::numeric_limits<int>::max());
    EXPECT_EQ(platform::Prefs::GetInt("Level"), std::numeric_limits<int>::max()) << "the last level is played again";
}

TEST_F(MultiplierTiles, AcrossTwoTilesTheDiamondsAreMultipliedOnce) {
    Tile(2, -1.5f, 0);
    // The tiles span x -3.5 to 0.5 and -0.5 to 3.5, so the runner at 0 stands on both. Either may
    // win, giving 10 + 5 * 2 = 20 or 10 + 5 * 3 = 25; both paying would give 35.
    Tile(3, 1.5f, 0);
    GameController::Diamond = 10;
    GameController::Ins()->earnedDiamond = 5;
    GameController::State = LEVELEND;
    player->isDead = true;
    Frames(3);
    EXPECT_TRUE(GameController::Diamond == 20 || GameController::Diamond == 25) << GameController::Diamond;
    EXPECT_EQ(GameController::State, COMPLETE);
}

TEST_F(MultiplierTiles, TheCompletingTileFlashesWhiteAndBackToItsOwnColour) {
    XMultiplier* tile = Tile(4, 0, 0);
    GameController::State = LEVELEND;
    player->isDead = true;
    // Fetched once before the flash, so the readings follow it only if the effect recolours this
    // same material object.
    const platform::Material* surface = tile->GetComponent<platform::MeshRenderer>()->material();
    float whitest = 0;
    for (int frame = 0; frame < 100; ++frame) {  // the flash lasts about 1.5 s
        Frames(1);
        const platform::Color c = surface->color();
        // The smallest channel is high only when all three are: the tile's own colour scores 0.2
        // although its green is 0.8.
        whitest = std::max(whitest, std::min({c.r, c.g, c.b}));
    }
    ASSERT_EQ(GameController::State, COMPLETE);
    EXPECT_GT(whitest, 0.95f) << "the tile turns white on its way";
    EXPECT_EQ(surface->color(), platform::Color(0.2f, 0.8f, 0.4f));
}

TEST_F(MultiplierTiles, TheFlashEndsInTheTilesOwnColour) {
    // Covers 28 to 32 in x and z, away from the runner at the origin, so the direct Effect() call
    // is what starts this flash.
    XMultiplier* tile = Tile(2, 30, 30);
    tile->Effect();
    Frames(90);  // eight steps of 1.5 / 9 s
    EXPECT_EQ(tile->rend->material()->color(), platform::Color(0.2f, 0.8f, 0.4f));
    ASSERT_EQ(tile->colors.size(), 9u);
    EXPECT_EQ(tile->colors[1], platform::Color(1, 1, 1, 1));
}

}  // namespace

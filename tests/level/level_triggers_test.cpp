// The segment exit and the finish flag react to the runner's collider alone: enemies riding
// him, diamonds and bricks pass through both all the time.
#include <gtest/gtest.h>

#include "level/FinishFlagTrigger.h"
#include "level/GroundExitTrigger.h"
#include "level/LevelManager.h"
#include "platform/physics/collider.h"
#include "player/player_fixture.h"
#include "support/case_names.h"

namespace {

using platform::GameObject;

// One collider entering a trigger volume: its tag, the game state at that moment and whether the
// trigger should respond.
struct EntryCase {
    const char* name;
    const char* tag;  // of the collider entering
    GameState state;
    bool acts;
};

// Runs both triggers over the same table. Each test calls OnTriggerEnter itself with a collider
// from Entering, so no physics step or overlap is involved and only the handler's own decision is
// tested.
class LevelTrigger : public test::PlayerStage, public ::testing::WithParamInterface<EntryCase> {
protected:
    platform::Collider* Entering(const char* tag) {
        GameObject* thing = GameObject::Create(std::string("Entering") + tag);
        thing->SetTag(tag);
        return thing->AddComponent<platform::SphereCollider>();
    }
    // Puts the trigger component under test on an object with a box collider in trigger mode.
    template <class Trigger>
    Trigger* Volume() {
        GameObject* volume = GameObject::Create("Volume");
        auto* box = volume->AddComponent<platform::BoxCollider>();
        box->SetTrigger(true);
        return volume->AddComponent<Trigger>();
    }
};

TEST_P(LevelTrigger, TheSegmentExitJumpsOnlyForTheRunner) {
    Player* player = BarePlayer();
    // Set after the player is created, so the case's state is the one in force when the handler
    // runs.
    GameController::State = GetParam().state;
    Volume<GroundExitTrigger>()->OnTriggerEnter(*Entering(GetParam().tag));
    EXPECT_EQ(player->isJumpDown, GetParam().acts);
}

TEST_P(LevelTrigger, TheFinishFlagSetsTheFinishZoneInAnyStateButOnlyForTheRunner) {
    BarePlayer();
    GameObject* confetti = GameObject::Create("Confetti");
    // Starts hidden, so being active afterwards can only come from the trigger.
    confetti->SetActive(false);
    controller->LM->confetti = confetti->transform();
    // Kept because the handler may overwrite the static state; a collider that is not the runner
    // must leave it exactly as it was.
    const GameState before = GetParam().state;
    GameController::State = before;
    Volume<FinishFlagTrigger>()->OnTriggerEnter(*Entering(GetParam().tag));
    EXPECT_EQ(GameController::State, GetParam().acts ? LEVELEND : before);
    EXPECT_EQ(confetti->activeSelf(), GetParam().acts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelTrigger,
    ::testing::Values(EntryCase{"RunnerInPlay", "Player", PLAYING, true},
                      EntryCase{"RunnerInTheMenu", "Player", STARTING, true},
                      EntryCase{"RunnerAfterGameOver", "Player", GAMEOVER, true},
                      EntryCase{"EnemyInPlay", "Enemy", PLAYING, false},
                      EntryCase{"DiamondInPlay", "Diamond", PLAYING, false},
                      EntryCase{"BrickInPlay", "Brick", PLAYING, false}),
    test::CaseNames{});

}  // namespace

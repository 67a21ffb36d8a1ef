// The game's process-wide values go back to a fresh launch's with one reset, each reached by
// the name its owner gives it.
#include <gtest/gtest.h>

#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "services/AnalyticsManager.h"
#include "services/GameSound.h"
#include "ui/EarnedCountUp.h"

namespace {

class StaticGameStateTest : public ::testing::Test {
protected:
    void TearDown() override { ResetStaticGameState(); }
};

TEST_F(StaticGameStateTest, OneResetPutsEveryValueBackAsAFreshLaunchFindsIt) {
    const StaticGameState fresh;
    GameController::State = GAMEOVER;
    GameController::Level = 7;
    GameController::Diamond = 42;
    GameController::Vibration = false;
    GameController::Sound = false;
    EarnedCountUp::Remember(3, 4);
    GameSound::DiamondPitch(10.0f);
    GameSound::DiamondPitch(10.1f);
    GameSound::MixedVolume("complete", 1.0f, 10.0f);
    // The analytics component's slot is only ever set by a live component, and emptied by
    // the reset: what counts is that the reset reaches it, checked through the struct below.

    ResetStaticGameState();

    EXPECT_EQ(GameController::State, fresh.State);
    EXPECT_EQ(GameController::Level, fresh.Level);
    EXPECT_EQ(GameController::Diamond, fresh.Diamond);
    EXPECT_EQ(GameController::Vibration, fresh.Vibration);
    EXPECT_EQ(GameController::Sound, fresh.Sound);
    EXPECT_EQ(staticGameState.earnedCollected, fresh.earnedCollected);
    EXPECT_EQ(staticGameState.earnedMultiplier, fresh.earnedMultiplier);
    EXPECT_EQ(staticGameState.diamondStreakLast, fresh.diamondStreakLast);
    EXPECT_EQ(staticGameState.diamondStreakLength, fresh.diamondStreakLength);
    EXPECT_EQ(staticGameState.leadSoundFrom, fresh.leadSoundFrom);
    EXPECT_EQ(staticGameState.leadSoundUntil, fresh.leadSoundUntil);
    EXPECT_FALSE(AnalyticsManager::inst);
    // The first pick-up after a reset starts a new streak, at the base pitch.
    EXPECT_EQ(GameSound::DiamondPitch(10.2f), 1.0f);
}

TEST_F(StaticGameStateTest, TheOwnersNamesAreTheStructsValues) {
    GameController::Sound = false;
    GameController::Level = 5;
    EarnedCountUp::Remember(2, 3);
    EXPECT_FALSE(staticGameState.Sound);
    EXPECT_EQ(staticGameState.Level, 5);
    EXPECT_EQ(staticGameState.earnedCollected, 2);
    EXPECT_EQ(staticGameState.earnedMultiplier, 3);
}

}  // namespace

#pragma once
// The game's values that outlive a scene, and so a test's or a benchmark's engine, all in one
// struct: a fresh launch of the game finds them as StaticGameState{} makes them, and putting
// them back is one assignment, so a value added here cannot be left out of the reset. The
// classes that own them reach them by their own names (GameController::State,
// AnalyticsManager::inst ...), which refer into this struct.
#include "flow/GameState.h"
#include "platform/core/object.h"

class AnalyticsManager;

struct StaticGameState {
    // GameController's shared values: every new controller reads Level, Diamond, Vibration and
    // Sound from the store again; State carries over a reload.
    GameState State = STARTING;
    int Level = 1;
    int Diamond = 0;
    bool Vibration = true;
    bool Sound = true;  // every sound on or off, flipped by the sound button
    // What the finish tile multiplied, told to the complete panel's count (EarnedCountUp).
    int earnedCollected = 0;
    int earnedMultiplier = 0;
    // The analytics component, kept once per process; empty until the first is created.
    platform::Ref<AnalyticsManager> analytics;
    // The diamond pick-up sound's rising streak (GameSound::DiamondPitch). [Units: s] of
    // scaled game time for the last pick-up; the length in semitones above the base pitch.
    float diamondStreakLast = -1000;
    int diamondStreakLength = 0;
    // The fanfare or sting that the other sounds play under (GameSound::MixedVolume), while
    // unscaled time is in [from, until). [Units: s]
    float leadSoundFrom = 0;
    float leadSoundUntil = -1;
};

// The one instance.
inline StaticGameState staticGameState;

// Puts them all back as a fresh launch of the game finds them.
void ResetStaticGameState();

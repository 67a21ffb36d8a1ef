#pragma once
// The spine of the game: holds the state and the shared values, moves the game from the
// menu into play, into the finish zone, to completion or game over, and reloads the scene.
#include "flow/Data.h"
#include "flow/GameState.h"
#include "flow/Singleton.h"
#include "flow/StaticState.h"

class CanvasController;
class GameEvents;
class Haptics;
class LevelManager;
class Player;

class GameController : public Singleton<GameController> {
public:
    // Shared across scene loads (flow/StaticState.h); every new controller reads Level, Diamond,
    // Vibration and Sound again.
    static inline GameState& State = staticGameState.State;
    static inline int& Level = staticGameState.Level;
    static inline int& Diamond = staticGameState.Diamond;
    static inline bool& Vibration = staticGameState.Vibration;
    static inline bool& Sound = staticGameState.Sound;
    static const DataTable& Datas() { return DataDefaults(); }

    static bool IsStarting() { return State == STARTING; }
    static bool IsPlaying() { return State == PLAYING; }
    static bool IsCompleted() { return State == COMPLETE; }
    static bool IsGameOver() { return State == GAMEOVER; }
    static bool IsLevelEnd() { return State == LEVELEND; }

    platform::Ref<CanvasController> CC;
    platform::Ref<Haptics> haptics;
    platform::Ref<Player> PC;
    platform::Ref<LevelManager> LM;
    platform::Ref<GameEvents> GE;
    platform::Ref<platform::Transform> jumpDownPS;
    int earnedDiamond = 0;

    void Fields(platform::FieldVisitor& f) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void StartingGame();
    void PlayingGame();
    void LevelComplete();
    void GameOver();
    void Retry();
    void SetVibration();

private:
    void ShowConfetti();
    void LoadSound();
};

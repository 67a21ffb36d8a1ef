#pragma once
// The spine of the game: holds the state and the shared values, moves the game from the
// menu into play, into the finish zone, to completion or game over, and reloads the scene.
#include "flow/Data.h"
#include "flow/GameState.h"
#include "flow/Singleton.h"

class CanvasController;
class GameEvents;
class Haptics;
class LevelManager;
class Player;

class GameController : public Singleton<GameController> {
public:
    // Shared across scene loads; every new controller reads Level, Diamond and Vibration again.
    static inline GameState State = STARTING;
    static inline int Level = 1;
    static inline int Diamond = 0;
    static inline bool Vibration = true;
    // Every sound on or off: read from the store by each new controller, flipped by the sound button.
    static inline bool Sound = true;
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

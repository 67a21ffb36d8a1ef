#pragma once
// The game's states. SETTINGS is declared for completeness and never entered.
#include <cstdint>

enum GameState : int32_t {
    STARTING = 0,  // menu shown, waiting for the first tap
    PLAYING = 1,   // the character runs the course
    COMPLETE = 2,  // level completed, complete panel shown
    GAMEOVER = 3,  // the character died, game-over panel shown
    SETTINGS = 4,  // never entered
    LEVELEND = 5,  // past the finish flag, running over the multiplier tiles
};

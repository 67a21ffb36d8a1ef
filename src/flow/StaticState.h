#pragma once
// The game's values that outlive a scene, and so a test's or a benchmark's engine: the game
// controller's shared values and the analytics component kept once per process.

// Puts them all back as a fresh launch of the game finds them.
void ResetStaticGameState();

#pragma once
// The level builder. This holds what the game flow and the enemies reach through it (the
// shower confetti, the list of hanging enemies); the course building builds on it.
#include <vector>

#include "flow/Singleton.h"

class Enemy;

class LevelManager : public Singleton<LevelManager> {
public:
    void Fields(platform::FieldVisitor& f) override;

    // The confetti shown over the player at completion.
    platform::Ref<platform::GameObject> showerConfetti;
    // The enemies now hanging on the player: the one measure of his load.
    std::vector<platform::Ref<Enemy>> hangEnemies;
};

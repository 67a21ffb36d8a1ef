#pragma once
// The level builder: lays out the whole course at start for the loaded level — a staircase of
// ground segments with enemy groups, obstacles and diamonds, the finish line with its waiting
// enemies, the navigation surface, the buildings and the level's colour.
#include <vector>

#include "flow/Singleton.h"
#include "level/CourseLayout.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/render/material.h"

namespace platform {
class NavMeshSurface;
}

class Enemy;
class Ground;
class Obstacle;

class LevelManager : public Singleton<LevelManager> {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    platform::Ref<platform::NavMeshSurface> navSurface;
    platform::Ref<platform::GameObject> enemyTemplate;
    platform::Ref<platform::GameObject> enemyPlacerTemplate;
    platform::Ref<platform::GameObject> groundTemplate;
    platform::Ref<Ground> lastGround;
    float groundZ = CourseLayout::kFirstSegmentZ;  // [Units: world units] z of the first segment
    float enemyPlacerZ = -8;     // z cursor of the placement along a segment
    platform::Ref<platform::Transform> finishLine;
    platform::Ref<platform::Transform> confetti;
    // The confetti shown over the player at completion.
    platform::Ref<platform::GameObject> showerConfetti;
    platform::Ref<platform::Transform> diamonTemplate;
    // The enemies now hanging on the player or gliding onto him: the one measure of his load.
    // Changed only through AddRider and RemoveRider.
    std::vector<platform::Ref<Enemy>> hangEnemies;
    double accumulatedWeight = 0;
    // The obstacle choice's own generator, seeded from the clock so courses differ between loads.
    platform::SeededRandom rand;
    int prvObstacleIndex = -1;
    int prvBuildingIndex = -1;
    int lvlLenght = CourseLayout::kSegments;
    std::vector<platform::Ref<Obstacle>> obstacles;
    std::vector<platform::Ref<platform::Transform>> buildings;
    std::vector<platform::Color> levelColors;
    // The shared material that takes the level colour, with the fog.
    platform::MaterialRef simpleFogMat;
    float buildingZ = CourseLayout::kFirstBuildingZ;  // [Units: world units] z cursor of the scenery

    LevelManager();

    // The riders: an enemy is listed when it claims its hang point, and its share of the load
    // (the run blend and the health bar, 0.05 each per rider) counts from the end of its glide.
    void AddRider(Enemy* enemy);
    void RiderLanded();
    // A rider that dies leaves the list, and the load follows the smaller count at once.
    void RemoveRider(Enemy* enemy);

    // The placement steps of the build, in the order Start calls them (public for tests).
    void CalculateWeights();
    int GetRandomObstacleIndex();
    void EnemyPlacerSpawn(platform::Transform* ground);
    void EnemySpawn(platform::Transform* group);
    void DiamonSpawn(platform::Transform* group);
    // A group's diamond roll, a draw from kDiamondRoll: true for the one in ten that get a row.
    static bool RollGetsDiamonds(int roll);
    void LevelEndEnemy();
    void SpawnBuildings();
    int GetBuildingIndex();
    void SetLevelColors();

private:
    // Sets the runner's run blend and health bar together from the number of riders.
    void UpdateLoad();
};

/*
 * Builds the whole course once in Start, then keeps count of the enemies riding on the runner.
 * Start clones the ground segments and fills each along a z cursor with enemy groups, diamonds and
 * obstacles, then sets the finish line from the last segment, builds the nav mesh and adds
 * buildings and colours. The order matters, as later steps read positions that earlier ones set.
 * During play the rider methods change or re-read one list, and UpdateLoad turns its size into the
 * runner's blend and the health bar.
 */
#include "level/LevelManager.h"

#include <algorithm>

#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "level/CourseLayout.h"
#include "level/Ground.h"
#include "level/Obstacle.h"
#include "platform/core/clone.h"
#include "platform/core/registry.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/render/render_settings.h"
#include "player/Player.h"
#include "ui/CanvasController.h"

REGISTER_COMPONENT(LevelManager);

using platform::Random;
using platform::Transform;
using platform::Vector3;

namespace L = CourseLayout;

namespace {

float Draw(L::FloatSpan span) { return Random::Range(span.low, span.high); }
int Draw(L::IntSpan span) { return Random::Range(span.low, span.end); }

constexpr float kLoadPerRider = 0.05f;  // of the run blend and of the health bar

// A null original gives null, so callers need to test only the clone.
platform::GameObject* Clone(const platform::GameObject* original) {
    return original ? platform::Instantiate(original) : nullptr;
}
}  // namespace

// This generator serves the obstacle choice alone; the other draws use the engine's shared Random.
LevelManager::LevelManager() : rand(Random::ClockSeed()) {}

void LevelManager::Fields(platform::FieldVisitor& f) {
    f("navSurface", navSurface, platform::kNeeded);
    f.Cloned("enemyTemplate", enemyTemplate, platform::kNeeded);
    f.Cloned("enemyPlacerTemplate", enemyPlacerTemplate, platform::kNeeded);
    f.Cloned("groundTemplate", groundTemplate, platform::kNeeded);
    f("finishLine", finishLine, platform::kNeeded);
    f("confetti", confetti, platform::kNeeded);
    f("showerConfetti", showerConfetti, platform::kNeeded);
    f.Cloned("diamonTemplate", diamonTemplate, platform::kNeeded);
    // Obstacles, buildings and colours are not marked as needed: with an empty list the step that
    // uses it is skipped.
    f.Cloned("obstacles", obstacles);
    f.Cloned("buildings", buildings);
    f("levelColors", levelColors);
    f("simpleFogMat", simpleFogMat);
}

void LevelManager::Start() {
    // Has to run before the segments are filled, because the obstacle choice compares against
    // these running sums.
    CalculateWeights();
    if (confetti) confetti->gameObject()->SetActive(false);
    if (showerConfetti) showerConfetti->SetActive(false);
    if (GameController::Level < 2) lvlLenght = L::kFirstLevelSegments;
    for (int i = 0; i < lvlLenght; ++i) {
        platform::GameObject* segment = Clone(groundTemplate.get());
        if (!segment) break;
        Transform* t = segment->transform();
        // With groundZ at 36.3, segment 1 lies at y -10 and z 113.7 + 36.3 = 150.
        const L::SegmentOrigin origin = L::SegmentOriginAt(i, groundZ);
        t->SetPosition({t->position().x, origin.y, origin.z});
        // Called before lastGround is updated: an empty lastGround is how EnemyPlacerSpawn
        // recognises the first segment.
        EnemyPlacerSpawn(t);
        lastGround = segment->GetComponent<Ground>();
    }
    if (finishLine && lastGround) {
        // Taking the whole position gives the finish line the last segment's x and height; only z
        // is moved ahead.
        Vector3 position = lastGround->transform()->position();
        position.z = lastGround->transform()->position().z + L::kFinishAhead;
        finishLine->SetPosition(position);
    }
    if (lastGround) lastGround->HideExitTrigger();
    // Needs the finish line in its final place, since the enemies are set at its rows' world
    // positions.
    LevelEndEnemy();
    if (navSurface) navSurface->BuildNavMesh();
    SpawnBuildings();
    SetLevelColors();
}

// ---- obstacles ----

void LevelManager::CalculateWeights() {
    // Each obstacle's weight becomes the sum of the chances up to and including its own: chances
    // 50, 30 and 20 give weights 50, 80 and 100. Empty slots add nothing.
    accumulatedWeight = 0;
    for (const auto& obstacle : obstacles) {
        if (!obstacle) continue;
        accumulatedWeight += static_cast<double>(obstacle->chance);
        obstacle->weight = accumulatedWeight;
    }
}

// Takes the first obstacle whose running sum reaches the draw, passing over the previous one. With
// weights 50, 80 and 100 a draw of 65 picks index 1, or index 2 if 1 came last. When nothing after
// the skipped one is left, index 0 is the answer, so a list of one repeats its obstacle. The
// caller makes sure the list is not empty.
int LevelManager::GetRandomObstacleIndex() {
    const double r = rand.NextDouble() * accumulatedWeight;
    for (size_t i = 0; i < obstacles.size(); ++i) {
        const int index = static_cast<int>(i);
        if (obstacles[i] && r <= obstacles[i]->weight && index != prvObstacleIndex) return index;
    }
    return 0;
}

// ---- placement ----

void LevelManager::EnemyPlacerSpawn(Transform* ground) {
    const Vector3 origin = ground->position();
    // For a first segment at z 36.3 the cursor starts at 29.6; for a second at 150 it starts at
    // 137.
    enemyPlacerZ = lastGround ? origin.z - L::kPlacementBack : origin.z - L::kFirstPlacementBack;
    for (int s = 0; s < L::kPlacementSteps; ++s) {
        // Five steps make three pairs of groups with two obstacles between them.
        if (s % 2 == 0) {
            for (const float x : {-L::kGroupX, L::kGroupX}) {
                platform::GameObject* group = Clone(enemyPlacerTemplate.get());
                if (!group) continue;
                group->transform()->SetPosition({x, origin.y, enemyPlacerZ});
                EnemySpawn(group->transform());
                if (RollGetsDiamonds(Draw(L::kDiamondRoll))) DiamonSpawn(group->transform());
                // The cursor moves after each group, not after each pair, so the right group
                // stands 6 to 9 units further ahead than the left one.
                enemyPlacerZ += Draw(L::kAfterGroup);
                group->transform()->SetParent(transform(), true);
            }
        } else if (!obstacles.empty()) {
            const int index = GetRandomObstacleIndex();
            // Kept from one segment to the next, so the choice also avoids a repeat across their
            // border.
            prvObstacleIndex = index;
            platform::GameObject* obstacle = obstacles[index] ? Clone(obstacles[index]->gameObject()) : nullptr;
            if (obstacle) obstacle->transform()->SetPosition({0, origin.y, enemyPlacerZ});
            // The gap is left even when there was no obstacle to clone.
            enemyPlacerZ += Draw(L::kAfterObstacle);
            if (obstacle) obstacle->transform()->SetParent(transform(), true);
        }
    }
}

bool LevelManager::RollGetsDiamonds(int roll) { return roll <= L::kDiamondRollHit; }

void LevelManager::EnemySpawn(Transform* group) {
    const int count = Draw(L::kGroupEnemies);
    // The group's first child gives the size of the area through its local scale.
    const Transform* area = group->GetChild(0);
    const Vector3 scale = area ? area->localScale() : Vector3(1);
    const Vector3 at = group->position();
    for (int e = 0; e < count; ++e) {
        platform::GameObject* enemy = Clone(enemyTemplate.get());
        if (!enemy) return;
        // The half-size less the inset bounds the offset from the group's centre: a scale of 5 by
        // 5 lets x vary by 2 and z by 1.5 either way.
        const float h = scale.x * 0.5f - L::kAreaInsetX;
        const float k = scale.z * 0.5f - L::kAreaInsetZ;
        const float dx = Random::Range(-h, h);
        const float dz = Random::Range(-k, k);
        enemy->transform()->SetPosition({at.x + dx, at.y, at.z + dz});
    }
}

void LevelManager::DiamonSpawn(Transform* group) {
    const int slant = Random::Range(0, 2);
    const Vector3 at = group->position();
    const int c = Draw(L::kRowInset);
    // The row starts on the side of the group that faces the middle line: a group at 8.6 with an
    // inset of 4 starts at 4.6, one at -8.6 at -4.6.
    float x = at.x > 0 ? at.x - c : at.x + c;
    // The bound is drawn anew before every diamond: three, and with even odds a fourth.
    for (int i = 0; i < Draw(L::kRowLength); ++i) {
        platform::GameObject* diamond = diamonTemplate ? Clone(diamonTemplate->gameObject()) : nullptr;
        if (!diamond) return;
        // The lean is added before placing, so from 4.6 the diamonds stand at 4.1, 3.6 and 3.1.
        if (slant == 0) x += at.x > 0 ? -L::kRowLean : L::kRowLean;
        // Relative to the group the diamonds stand at z -2, -0.5, 1 and, if there is a fourth,
        // 2.5.
        diamond->transform()->SetPosition({x, at.y, at.z - L::kRowBack + L::kRowSpacing * i});
    }
}

void LevelManager::LevelEndEnemy() {
    if (!finishLine) return;
    for (int k = L::kFirstFinishRow; k < finishLine->childCount(); ++k) {
        const Vector3 row = finishLine->GetChild(k)->position();
        const int count = Draw(L::kFinishRowEnemies);
        for (int e = 0; e < count; ++e) {
            const float r = Draw(L::kFinishRowX);
            const int side = Random::Range(0, 2);
            const float dz = Draw(L::kFinishRowBack);
            platform::GameObject* enemy = Clone(enemyTemplate.get());
            if (!enemy) return;
            // The distance is never below 1.7, which leaves a lane free along the middle line.
            enemy->transform()->SetPosition({side == 0 ? -r : r, row.y, row.z - dz});
        }
    }
}

// ---- scenery ----

int LevelManager::GetBuildingIndex() {
    // With a single kind no index can differ from the last: take it rather than loop forever.
    if (buildings.size() < 2) return prvBuildingIndex = 0;
    int index;
    do {
        // Drawing again until the kind differs keeps all the other kinds equally likely.
        index = Random::Range(0, static_cast<int>(buildings.size()));
    } while (index == prvBuildingIndex);
    prvBuildingIndex = index;
    return index;
}

void LevelManager::SpawnBuildings() {
    if (buildings.empty()) return;
    for (int row = 0; row < L::kBuildingRows; ++row) {
        // Right, then left; each building draws its own distance from the middle line.
        for (const float side : {1.0f, -1.0f}) {
            const platform::Ref<Transform>& kind = buildings[static_cast<size_t>(GetBuildingIndex())];
            platform::GameObject* building = kind ? Clone(kind->gameObject()) : nullptr;
            const float x = Draw(row == 0 ? L::kFirstRowX : L::kLaterRowX);
            // The first row's two buildings share one z; in later rows each building moves the
            // cursor first, so the left one stands further ahead than the right.
            if (row > 0) buildingZ += Draw(L::kBuildingAdvance);
            if (building) {
                const Transform* t = building->transform();
                // The height stays the template's own.
                building->transform()->SetPosition({side * x, t->position().y, buildingZ});
            }
        }
        buildingZ += Draw(L::kRowAdvance);
    }
}

void LevelManager::SetLevelColors() {
    if (levelColors.empty()) return;
    const int count = static_cast<int>(levelColors.size());
    // Level 1 takes the first colour, and the list starts over after its last.
    const int index = ((GameController::Level - 1) % count + count) % count;
    // Six levels on five colours come back to index 0. Adding count before the second remainder
    // keeps the index from going negative: level 0 gives -1, then 4.
    const platform::Color& c = levelColors[static_cast<size_t>(index)];
    platform::RenderSettings::SetFogColor(c);
    if (simpleFogMat) simpleFogMat->SetColor(c);
}

// ---- riders ----

void LevelManager::AddRider(Enemy* enemy) { hangEnemies.emplace_back(enemy); }

// AddRider leaves the load untouched, so a new rider normally starts to weigh on the runner with
// this call.
void LevelManager::RiderLanded() { UpdateLoad(); }

void LevelManager::RemoveRider(Enemy* enemy) {
    const auto it = std::find(hangEnemies.begin(), hangEnemies.end(), platform::Ref<Enemy>(enemy));
    // An enemy that is not in the list changes nothing, though the load is still sent again.
    if (it != hangEnemies.end()) hangEnemies.erase(it);
    UpdateLoad();
}

void LevelManager::UpdateLoad() {
    const GameController* game = GameController::Ins();
    if (!game) return;
    // Counts every listed rider, landed or not: three give a run blend of 0.15 and a health of
    // 0.85.
    const float n = static_cast<float>(hangEnemies.size());
    if (game->PC) game->PC->RunBlend(n * kLoadPerRider);
    // Product then sum, each rounded to float, so twenty riders give exactly zero.
    const float product = n * -kLoadPerRider;
    const float health = product + 1;
    if (game->CC) game->CC->HealthBar(health);
}

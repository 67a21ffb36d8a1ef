/*
 * Deactivates the root enemy when this mesh goes out of view, provided the mesh's object is still
 * active and the enemy is dead.
 */
#include "enemies/EnemySkinnedMesh.h"

#include "enemies/Enemy.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(EnemySkinnedMesh);

void EnemySkinnedMesh::Fields(platform::FieldVisitor& f) { f("root", root, platform::kNeeded); }

void EnemySkinnedMesh::OnBecameInvisible() {
    if (gameObject()->activeInHierarchy() && root && root->isDead) root->gameObject()->SetActive(false);
}

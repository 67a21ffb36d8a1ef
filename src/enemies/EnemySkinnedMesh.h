#pragma once
// On the enemy's rendered mesh: a dead enemy that has flown out of every camera's view is put
// away; a living one that merely left the screen stays.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Enemy;

class EnemySkinnedMesh : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnBecameInvisible() override;

    platform::Ref<Enemy> root;
};

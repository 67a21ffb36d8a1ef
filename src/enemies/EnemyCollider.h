#pragma once
// A trigger on one body part of an enemy: obstacles and bricks that touch the limb count as
// touching the enemy itself.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Enemy;

class EnemyCollider : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnTriggerEnter(platform::Collider& other) override;

    platform::Ref<Enemy> root;
};

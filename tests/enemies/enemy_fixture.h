#pragma once
// The runner's stage with enemies built in code the way the enemy template has them: an
// animator and a kinematic trigger body with a navigation agent on the root, the model as the
// first child carrying the renderer.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/Enemy.h"
#include "enemies/EnemyCollider.h"
#include "flow/GameEvents.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "player/player_fixture.h"
#include "support/log_capture.h"

namespace test {

inline const platform::Color kDeadColor{0.1f, 0.2f, 0.3f, 1};

class EnemyStage : public PlayerStage {
protected:
    void SetUp() override {
        PlayerStage::SetUp();
        if (HasFatalFailure()) return;
        player = RiggedPlayer();
        player->transform()->SetPosition({0, 0, 0});
        for (auto& point : player->HangPoints) points.push_back(point.get());
    }

    Enemy* MakeEnemy(platform::Vector3 position) {
        platform::GameObject* root = platform::GameObject::Create("Enemy");
        root->transform()->SetPosition(position);
        root->AddComponent<platform::Animator>()->SetController("Enemy");
        auto* body = root->AddComponent<platform::Rigidbody>();
        body->SetKinematic(true);
        auto* trigger = root->AddComponent<platform::SphereCollider>();
        trigger->SetRadius(0.4f);
        trigger->SetTrigger(true);
        root->AddComponent<platform::NavMeshAgent>();
        platform::GameObject* model = platform::GameObject::Create("Model");
        model->transform()->SetParent(root->transform(), false);
        model->AddComponent<platform::MeshRenderer>();
        Enemy* enemy = root->AddComponent<Enemy>();
        enemy->deadColor = kDeadColor;
        return enemy;
    }

    // A tagged box of the given half size centred at `centre`.
    platform::BoxCollider* Thing(const char* tag, platform::Vector3 centre, float size = 1) {
        platform::GameObject* object = platform::GameObject::Create(tag);
        object->SetTag(tag);
        object->transform()->SetPosition(centre);
        auto* box = object->AddComponent<platform::BoxCollider>();
        box->SetSize({size, size, size});
        return box;
    }

    // Frames until `enemy` has claimed its point and finished the 0.3 s glide.
    void Glide() { Frames(25); }

    Enemy* HangingEnemy(platform::Vector3 position) {
        Enemy* enemy = MakeEnemy(position);
        Frames(1);
        EXPECT_TRUE(enemy->hanging());
        return enemy;
    }

    LevelManager* LM() const { return controller->LM.get(); }
    size_t Hanging() const { return LM()->hangEnemies.size(); }
    float Health() const { return controller->CC->healthBar->fillAmount(); }
    float Blend() { return player->anim->GetFloat(player->hangCountID); }
    bool Runs(Enemy* enemy) { return enemy->anim->GetBool(enemy->runID); }
    bool AgentOn(Enemy* enemy) { return enemy->agent->enabled(); }
    platform::Color Colour(Enemy* enemy) {
        platform::MaterialPropertyBlock block;
        enemy->transform()->GetChild(0)->gameObject()->GetComponent<platform::Renderer>()->GetPropertyBlock(block);
        return block.GetColor("_Color");
    }
    int Free() const {
        int n = 0;
        for (HangPoint* p : points) n += p->isUse ? 0 : 1;
        return n;
    }

    Player* player = nullptr;
    std::vector<HangPoint*> points;
    // Bare test bodies have no mesh and no bones for the enemy clips; keep those notes quiet.
    LogCapture quiet;
};

// The value the health bar shows with n enemies hanging, rounded as the game rounds it.
inline float HealthFor(int n) {
    const float product = static_cast<float>(n) * -0.05f;
    return product + 1;
}

}  // namespace test

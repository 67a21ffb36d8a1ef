#include "enemies/EnemyCollider.h"

#include "enemies/Enemy.h"
#include "flow/GameController.h"
#include "pickups/Brick.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "services/Haptics.h"

REGISTER_COMPONENT(EnemyCollider);

namespace {
constexpr float kKnockSpeed = 10;  // velocity per unit of offset when thrown off
}

void EnemyCollider::Fields(platform::FieldVisitor& f) { f("root", root, platform::kNeeded); }

void EnemyCollider::OnTriggerEnter(platform::Collider& other) {
    Enemy* enemy = root.get();
    // Several limbs may touch the same thing in one step; the first kill is the only one.
    if (!enemy || enemy->isDead) return;
    platform::GameObject* hit = other.gameObject();
    if (hit->CompareTag("Obstacle")) {
        const platform::Vector3 p = enemy->transform()->position();
        enemy->HitObstacle((p - other.ClosestPoint(p)) * kKnockSpeed);
    }
    if (hit->CompareTag("Brick") && !enemy->isDead) {
        if (GameController* gc = GameController::Ins(); gc && gc->haptics) gc->haptics->HapticVibrate(1);
        // The brick is pushed away from the limb that struck it, not from the body's centre.
        const platform::Vector3 toBrick = hit->transform()->position() - transform()->position();
        if (Brick* brick = hit->GetComponent<Brick>()) {
            const float len = glm::length(toBrick);
            brick->Fall(len > 0 ? toBrick / len * kKnockSpeed : platform::Vector3(0, 0, 0));
        }
        const platform::Vector3 p = enemy->transform()->position();
        enemy->Dead((p - other.ClosestPoint(p)) * kKnockSpeed);
    }
}

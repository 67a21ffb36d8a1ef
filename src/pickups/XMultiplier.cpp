#include "pickups/XMultiplier.h"

#include "flow/GameController.h"
#include "platform/core/method_registry.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "player/Player.h"
#include "services/GameSound.h"
#include "ui/EarnedCountUp.h"
#include "util/SaturatingInt.h"

REGISTER_COMPONENT(XMultiplier);
REGISTER_METHOD(XMultiplier, Effect);

void XMultiplier::Fields(platform::FieldVisitor& f) { f("Multiplier", Multiplier); }

void XMultiplier::Start() { GC = GameController::Ins(); }

// A tick for each tile the runner crosses, a little higher up the row.
void XMultiplier::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject()->CompareTag("Player") || !GameController::IsLevelEnd()) return;
    GameSound::Play("tile", 0.6f, 1.0f + 0.06f * static_cast<float>(Multiplier - 1));
}

void XMultiplier::OnTriggerStay(platform::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (!GC || !GC->PC || !GC->PC->isDead) return;
    // The state is the only guard: the first tile to act moves the game to COMPLETE.
    if (!GameController::IsLevelEnd()) return;
    StartCoroutine(EffectOverTime());
    EarnedCountUp::Remember(GC->earnedDiamond, Multiplier);
    GC->earnedDiamond = SaturatingMultiply(GC->earnedDiamond, Multiplier);
    GameController::Diamond = SaturatingAdd(GameController::Diamond, GC->earnedDiamond);
    GC->LevelComplete();
}

void XMultiplier::Effect() { StartCoroutine(EffectOverTime()); }

platform::Routine XMultiplier::EffectOverTime() {
    rend = GetComponent<platform::Renderer>();
    platform::Material* material = rend ? rend->material() : nullptr;
    if (!material) co_return;
    startColor = material->color();
    for (int k = 0; k < 9; ++k) colors.push_back(k % 2 == 0 ? startColor : target);
    // Divided by the number of colours, not of steps: the flash is a little shorter than 1.5 s.
    const float dividedDuration = lerpDuration / static_cast<float>(colors.size());
    for (size_t i = 0; i + 1 < colors.size(); ++i) {
        float t = 0;
        while (t < 1) {
            material->SetColor(platform::Color::Lerp(colors[i], colors[i + 1], t));
            t += platform::Time::deltaTime() / dividedDuration;
            co_await platform::NextFrame();
        }
        material->SetColor(colors[i + 1]);
    }
}

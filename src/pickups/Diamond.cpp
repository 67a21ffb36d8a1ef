/*
 * Spins the diamond until the player touches it, then flies it to the HUD icon. The touch sets
 * isCollected, which stops the spin, gives the feedback at once and starts MoveToUI, which runs
 * across frames. The HUD count is refreshed and the object switched off only when the flight ends.
 */
#include "pickups/Diamond.h"

#include <algorithm>

#include "flow/GameController.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "services/GameSound.h"
#include "services/Haptics.h"
#include "ui/CanvasController.h"
#include "ui/PlusPointScript.h"
#include "util/A.h"

REGISTER_COMPONENT(Diamond);

void Diamond::Update() {
    if (isCollected) return;
    // 150 degrees per second, scaled by frame time: a full turn takes 2.4 s at any frame rate.
    transform()->SetLocalRotation(transform()->localRotation() * platform::Euler(0, 150 * platform::Time::deltaTime(), 0));
}

void Diamond::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    StartCoroutine(MoveToUI());
    isCollected = true;
    if (Haptics* haptics = GameController::Ins()->haptics.get()) haptics->HapticVibrate(1);
    GameSound::Play("diamond", 0.8f, GameSound::DiamondPitch(platform::Time::time()));
    if (PlusPointScript* plus = PlusPointScript::Ins()) plus->PlayRiseString(transform()->position(), "+1");
}

platform::Routine Diamond::MoveToUI() {
    const float dur = 0.75f;
    // The start point stays fixed while the target is recomputed each frame, so the path bends
    // towards wherever the icon is now.
    const platform::Vector3 prvPos = transform()->position();
    float i = 0;
    while (i < dur) {
        // The icon's world position is its screen point on the overlay canvas; the target is
        // where the camera sees it 40 units ahead, so it moves along with the camera.
        const CanvasController* canvas = GameController::Ins()->CC.get();
        const platform::Camera* camera = platform::Camera::main();
        if (canvas && canvas->diamondIcon && camera) {
            const platform::Vector3 icon = canvas->diamondIcon->transform()->position();
            targetUIPos = A::ScreenToWorld(icon.x, icon.y, camera->transform()->position().z + 40);
        } else {
            // Without an icon or a main camera the diamond heads for the world origin.
            targetUIPos = {0, 0, 0};
        }
        const float f = std::clamp(i / dur, 0.0f, 1.0f);
        // Halfway through, at i = 0.375, f is 0.5 and the diamond sits midway between the start
        // and the current target.
        transform()->SetPosition(prvPos + (targetUIPos - prvPos) * f);
        i += platform::Time::deltaTime();
        co_await platform::NextFrame();
    }
    CanvasController::Ins()->SetDiamondAmount();
    gameObject()->SetActive(false);
}

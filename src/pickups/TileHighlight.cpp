/*
 * After each frame's updates this finds the tile under the runner's feet and hands it to Light,
 * which acts only when the tile changes. The tiles are gathered once in Start, and lit_ remembers
 * which one carries the override. After completion a timer makes it hand over null until flashTime
 * has passed.
 */
#include "pickups/TileHighlight.h"

#include <cmath>

#include "flow/GameController.h"
#include "pickups/XMultiplier.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "player/Player.h"

REGISTER_COMPONENT(TileHighlight);

void TileHighlight::Fields(platform::FieldVisitor& f) {
    f("lift", lift);
    f("flashTime", flashTime);
}

void TileHighlight::Start() {
    for (XMultiplier* tile : GetComponentsInChildren<XMultiplier>()) tiles_.emplace_back(tile);
}

// The tile whose surface (a unit box scaled to the tile) has the runner's feet over it.
XMultiplier* TileHighlight::TileUnderRunner() const {
    const GameController* game = GameController::Ins();
    if (!game || !game->PC) return nullptr;
    const platform::Vector3 feet = game->PC->transform()->position();
    for (const platform::Ref<XMultiplier>& tile : tiles_) {
        if (!tile) continue;
        // In the tile's own space its box spans -0.5 to 0.5 whatever its scale or turn. Height is
        // not tested.
        const platform::Vector3 local = glm::inverse(tile->transform()->localToWorldMatrix()) * platform::Vector4(feet, 1);
        if (std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f) return tile.get();
    }
    return nullptr;
}

void TileHighlight::Light(XMultiplier* tile) {
    if (tile == lit_.get()) return;
    // The old tile is restored before lit_ moves on, as nothing here would know it afterwards.
    if (platform::Renderer* was = lit_ ? lit_->GetComponent<platform::Renderer>() : nullptr) {
        was->SetPropertyBlock(platform::MaterialPropertyBlock{});
    }
    lit_ = platform::Ref<XMultiplier>(tile);
    platform::Renderer* now = tile ? tile->GetComponent<platform::Renderer>() : nullptr;
    if (!now || !now->sharedMaterial()) return;
    const platform::Color own = now->sharedMaterial()->color();
    platform::MaterialPropertyBlock block;
    // With lift 0.45 a channel of 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56.
    block.SetColor("_Color", platform::Color(own.r + (1 - own.r) * lift, own.g + (1 - own.g) * lift,
                                             own.b + (1 - own.b) * lift, own.a));
    now->SetPropertyBlock(block);
}

void TileHighlight::LateUpdate() {
    if (GameController::IsCompleted()) {
        completedFor_ = completedFor_ < 0 ? 0 : completedFor_ + platform::Time::deltaTime();
    }
    const bool flashing = completedFor_ >= 0 && completedFor_ < flashTime;
    Light(flashing ? nullptr : TileUnderRunner());
}

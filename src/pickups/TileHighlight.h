#pragma once
// Lights up the finish tile the runner stands on: its colour goes part of the way to white,
// drawn through the renderer's own overrides, so the tile's material (which its completion
// flash reads and recolours) is never touched. While a completed tile flashes, the flash
// alone shows; afterwards the tile he stopped on stays lit.
#include <vector>

#include "platform/core/component.h"

class XMultiplier;

class TileHighlight : public platform::Component {
public:
    float lift = 0.45f;       // [Limits: 0..1] how far toward white the lit tile goes
    float flashTime = 1.4f;   // [Units: s] the completion flash's length, left to the flash alone

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void LateUpdate() override;

private:
    XMultiplier* TileUnderRunner() const;
    void Light(XMultiplier* tile);

    std::vector<platform::Ref<XMultiplier>> tiles_;
    platform::Ref<XMultiplier> lit_;
    float completedFor_ = -1;  // [Units: s] since the level was completed; < 0 before
};

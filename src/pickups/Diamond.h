#pragma once
// A collectible gem: it spins until the runner touches it, then flies to the HUD's diamond
// icon for 0.75 s and counts.
#include "platform/core/component.h"
#include "platform/core/math.h"

class Diamond : public platform::Component {
public:
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // The flight to the counter; the pick-up starts it.
    platform::Routine MoveToUI();

private:
    bool isCollected = false;
    platform::Vector3 targetUIPos{0};
};

#pragma once
// At the finish line: confetti, and the game enters the finish zone.
#include "platform/core/component.h"

class FinishFlagTrigger : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override;
};

#pragma once
// At the far end of a segment: the runner entering it jumps down to the next segment.
#include "platform/core/component.h"

class GroundExitTrigger : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override;
};

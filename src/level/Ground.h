#pragma once
// A ground segment of the course. Its second child carries the segment's exit trigger.
#include "platform/core/component.h"

class Ground : public platform::Component {
public:
    void Awake() override;
    // The last segment has no exit: the runner goes on to the finish line instead of jumping.
    void HideExitTrigger();

    platform::Ref<platform::GameObject> exitTriggerGo;
};

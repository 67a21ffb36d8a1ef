#pragma once
// A quick swell and settle: the diamond counter's answer to each diamond that lands on it,
// and the pop of a floating text as it appears.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

class CounterPulse : public platform::Component {
public:
    float duration = 0.25f;  // [Units: s]
    float swell = 1.35f;     // the size at the pulse's start, times the resting size

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void OnDisable() override;
    void Pulse();

private:
    platform::Routine Run();

    platform::Vector3 rest_{1, 1, 1};
    platform::RoutineHandle running_;
};

#pragma once
// Makes its object swell and settle back whenever the number of a counter label changes after
// the level's start: the HUD's diamond icon answers each diamond that lands in the counter.
//
//   { "type": "CounterPulse", "fields": { "counter": "Canvas/DiamondCounter/Amount" } }
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/text.h"

class CounterPulse : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void LateUpdate() override;

    platform::Ref<platform::Text> counter;
    float duration = 0.3f;  // one swell and back [Units: seconds of scaled time] [Limits: > 0]
    float growth = 0.35f;   // the swell's peak, as a share of the object's size [Limits: >= 0]

private:
    std::string seen_;
    float elapsed_ = -1;  // into the current pulse; negative while at rest
    platform::Vector3 restScale_{1, 1, 1};
};

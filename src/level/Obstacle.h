#pragma once
// An obstacle kind: its chance of being drawn, and the running sum the draw compares against.
#include "platform/core/component.h"

class Obstacle : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;

    float chance = 1;   // relative chance of this kind [Limits: >= 0]
    double weight = 0;  // this kind's chance plus every earlier kind's; written by the builder
};

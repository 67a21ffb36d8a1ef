#pragma once
// The complete panel's count of the level's diamonds, counted up once the panel's contents
// show: "3 × 4 = 0" ticking up to "3 × 4 = 12" (the diamonds collected, the tile's factor,
// what they earned), each step with a tick. Until then the label shows what EarnedDiamondText
// wrote, and the count ends on that same number.
#include <string>

#include "flow/StaticState.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

class EarnedCountUp : public platform::Component {
public:
    float delay = 1.5f;      // [Units: s] until the count starts: the panel's wait and entrance
    float stepTime = 0.06f;  // [Units: s] between two ticks
    int maxSteps = 20;       // a long count goes up in bigger steps, never taking longer

    // The finish tile tells what it multiplied, just before it does.
    static void Remember(int collected, int multiplier);
    // "3 × 4 = 12"; just the earnings when they are not collected × multiplier of this level.
    static std::string Line(int collected, int multiplier, int earned, int shown);

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

private:
    platform::Routine CountUp(int earned);

    // What the tile told (flow/StaticState.h).
    static inline int& collected_ = staticGameState.earnedCollected;
    static inline int& multiplier_ = staticGameState.earnedMultiplier;
    platform::Ref<platform::Text> text_;
};

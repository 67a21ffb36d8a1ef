#pragma once
// The complete panel's count of the level's diamonds: "3 × 4 = 0" from the moment the panel
// appears, ticking up to "3 × 4 = 12" (the diamonds collected, the tile's factor, what they
// earned) once its contents show, each step a tick a little higher than the last and the
// last step landing with a sound of its own. The answer is never shown before the count
// gets there: the label reads 0 until the first tick.
#include <string>

#include "flow/StaticState.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

class EarnedCountUp : public platform::Component {
public:
    float delay = 0.15f;     // [Units: s] from the panel's contents starting to show to the first tick
    float stepTime = 0.06f;  // [Units: s] between two ticks
    int maxSteps = 20;       // a long count goes up in bigger steps, never taking longer

    // The finish tile tells what it multiplied, just before it does.
    static void Remember(int collected, int multiplier);
    // "3 × 4 = 12"; just the earnings when they are not collected × multiplier of this level.
    static std::string Line(int collected, int multiplier, int earned, int shown);
    // The playback rate of step `step` (1-based) of `steps`: up a major scale, an octave in
    // all, so a count of any length climbs to the same top note.
    static float TickPitch(int step, int steps);

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void LateUpdate() override;

private:
    platform::Routine CountUp(int earned);
    void Show(int shown);

    // What the tile told (flow/StaticState.h).
    static inline int& collected_ = staticGameState.earnedCollected;
    static inline int& multiplier_ = staticGameState.earnedMultiplier;
    platform::Ref<platform::Text> text_;
    int earned_ = 0;
    bool counting_ = false;
};

/*
 * Counts the label up to the earnings in a coroutine that Start launches after reading the total
 * once from the game controller. Until the coroutine raises counting_, LateUpdate puts the label
 * back to zero each frame. Every write goes through Show, which joins the running count to the
 * factors Remember left in static state.
 */
#include "ui/EarnedCountUp.h"

#include <algorithm>
#include <cmath>

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "services/GameSound.h"
#include "ui/PanelIntro.h"

REGISTER_COMPONENT(EarnedCountUp);

namespace {
constexpr int kMajorScale[] = {0, 2, 4, 5, 7, 9, 11, 12};  // semitones above the first tick
constexpr int kScaleNotes = static_cast<int>(std::size(kMajorScale));
constexpr float kTickVolume = 0.5f;
}  // namespace

void EarnedCountUp::Fields(platform::FieldVisitor& f) {
    f("delay", delay);
    f("stepTime", stepTime);
    f("maxSteps", maxSteps);
}

void EarnedCountUp::Remember(int collected, int multiplier) {
    collected_ = collected;
    multiplier_ = multiplier;
}

std::string EarnedCountUp::Line(int collected, int multiplier, int earned, int shown) {
    // Multiplied in 64 bits so that large factors cannot overflow before the comparison. With 3, 4
    // and 12 the line shows the product; with 3, 4 and 10 it shows the count alone.
    const bool product = multiplier > 0 && static_cast<long long>(collected) * multiplier == earned;
    const std::string count = std::to_string(shown);
    return product ? std::to_string(collected) + " \u00d7 " + std::to_string(multiplier) + " = " + count : count;
}

float EarnedCountUp::TickPitch(int step, int steps) {
    // Step 19 of 20 gives 18 * 8 / 20 = 7, the last note, 12 semitones up: a rate of 2.
    const int note = steps <= 1 ? 0 : std::clamp((step - 1) * kScaleNotes / steps, 0, kScaleNotes - 1);
    return std::exp2(static_cast<float>(kMajorScale[note]) / 12.0f);
}

void EarnedCountUp::Show(int shown) {
    if (text_) text_->SetText(Line(collected_, multiplier_, earned_, shown));
}

void EarnedCountUp::Start() {
    text_ = GetComponent<platform::Text>();
    GameController* gc = GameController::Ins();
    if (!text_ || !gc) return;
    earned_ = gc->earnedDiamond;
    Show(0);
    StartCoroutine(CountUp(earned_));
}

// Whatever else wrote the label this frame (the earnings, set once as the panel appears), it
// reads 0 until the count begins.
void EarnedCountUp::LateUpdate() {
    if (!counting_) Show(0);
}

platform::Routine EarnedCountUp::CountUp(int earned) {
    const PanelIntro* intro = GetComponentInParent<PanelIntro>();
    const float wait = (intro ? intro->delay : 0) + delay;
    if (wait > 0) co_await platform::WaitForSeconds(wait);
    counting_ = true;
    const int target = std::max(earned, 0);
    // At least one step, so zero earnings still show 0 and play the closing sound, without a tick.
    const int steps = std::max(1, std::min(target, std::max(1, maxSteps)));
    for (int k = 1; k <= steps; ++k) {
        // Scaled from the target each time, so rounding never piles up: 50 in 20 steps shows 2, 5,
        // 7 and ends exactly on 50.
        Show(static_cast<int>(static_cast<long long>(target) * k / steps));
        if (k < steps) {
            GameSound::Play("tick", kTickVolume, TickPitch(k, steps));
            co_await platform::WaitForSeconds(stepTime);
        }
    }
    GameSound::Play("reward");
}

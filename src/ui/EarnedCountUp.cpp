/*
 * Replaces the plain earnings on the label with an animated count. The factors are remembered
 * statically, so they can be set without an instance at hand, and the routine reads them as it
 * writes each line.
 */
#include "ui/EarnedCountUp.h"

#include <algorithm>

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "services/GameSound.h"

REGISTER_COMPONENT(EarnedCountUp);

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
    // The product is widened so that it cannot overflow. Factors that do not give the earnings,
    // such as ones left from another level, drop the formula.
    const bool product = multiplier > 0 && static_cast<long long>(collected) * multiplier == earned;
    const std::string count = std::to_string(shown);
    return product ? std::to_string(collected) + " \u00d7 " + std::to_string(multiplier) + " = " + count : count;
}

void EarnedCountUp::Start() {
    text_ = GetComponent<platform::Text>();
    GameController* gc = GameController::Ins();
    if (!text_ || !gc) return;
    StartCoroutine(CountUp(gc->earnedDiamond));
}

// Until the count starts the label keeps what EarnedDiamondText wrote: the earnings.
platform::Routine EarnedCountUp::CountUp(int earned) {
    if (delay > 0) co_await platform::WaitForSeconds(delay);
    if (text_) text_->SetText(Line(collected_, multiplier_, earned, 0));
    co_await platform::WaitForSeconds(stepTime);
    // Earnings of 12 take 12 steps, 50 take 20 with the default limit, and 0 still takes one.
    const int steps = std::max(1, std::min(std::max(earned, 0), std::max(1, maxSteps)));
    for (int k = 1; k <= steps; ++k) {
        // With 50 in 20 steps the label shows 2, 5, 7 and so on; the last step divides out to
        // exactly 50.
        const int shown = static_cast<int>(static_cast<long long>(std::max(earned, 0)) * k / steps);
        if (text_) text_->SetText(Line(collected_, multiplier_, earned, shown));
        // The pitch climbs with each step and reaches 2.0 on the last.
        GameSound::Play("tile", 0.5f, 1.2f + 0.8f * static_cast<float>(k) / static_cast<float>(steps));
        if (k < steps) co_await platform::WaitForSeconds(stepTime);
    }
    if (text_) text_->SetText(Line(collected_, multiplier_, earned, earned));
}

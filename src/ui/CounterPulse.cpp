#include "ui/CounterPulse.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

REGISTER_COMPONENT(CounterPulse);

void CounterPulse::Fields(platform::FieldVisitor& f) {
    f("counter", counter);
    f("duration", duration);
    f("growth", growth);
}

// The number the level starts with is the saved total, not an arrival: only later changes pulse.
void CounterPulse::Start() {
    restScale_ = transform()->localScale();
    if (!counter) {
        platform::Log::Error(gameObject()->Path() + ": CounterPulse has no counter label; it never pulses");
        return;
    }
    seen_ = counter->text();
}

void CounterPulse::LateUpdate() {
    if (counter && counter->text() != seen_) {
        seen_ = counter->text();
        elapsed_ = 0;  // a diamond landing mid-pulse starts it again from the top
    }
    if (elapsed_ < 0) return;
    elapsed_ += platform::Time::deltaTime();
    const float t = duration > 0 ? elapsed_ / duration : 1;
    if (t >= 1) {
        elapsed_ = -1;
        transform()->SetLocalScale(restScale_);
        return;
    }
    // Up fast and down slowly: a half sine bent toward its start.
    const float swell = std::sin(3.14159265f * std::sqrt(t));
    transform()->SetLocalScale(restScale_ * (1 + growth * swell));
}

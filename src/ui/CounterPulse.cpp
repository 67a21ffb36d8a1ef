#include "ui/CounterPulse.h"

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

REGISTER_COMPONENT(CounterPulse);

void CounterPulse::Fields(platform::FieldVisitor& f) {
    f("duration", duration);
    f("swell", swell);
}

void CounterPulse::Start() { rest_ = transform()->localScale(); }

// A pulse under way starts over from its full swell: diamonds in a row keep it up.
void CounterPulse::Pulse() {
    running_.Stop();
    running_ = StartCoroutine(Run());
}

void CounterPulse::OnDisable() { transform()->SetLocalScale(rest_); }

platform::Routine CounterPulse::Run() {
    float t = 0;
    while (t < duration) {
        transform()->SetLocalScale(rest_ * (swell + (1 - swell) * t / duration));
        co_await platform::NextFrame();
        t += platform::Time::deltaTime();
    }
    transform()->SetLocalScale(rest_);
}

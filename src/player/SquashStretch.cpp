#include "player/SquashStretch.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"

REGISTER_COMPONENT(SquashStretch);

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

void SquashStretch::Fields(platform::FieldVisitor& f) {
    f("takeOffStretch", takeOffStretch);
    f("landingSquash", landingSquash);
    f("settleTime", settleTime);
}

void SquashStretch::Begin(float amount) {
    amount_ = amount;
    elapsed_ = 0;
}

void SquashStretch::LateUpdate() {
    if (amount_ == 0) return;
    elapsed_ += platform::Time::deltaTime();
    const float u = settleTime > 0 ? elapsed_ / settleTime : 1;
    if (u >= 1) {
        amount_ = 0;
        Draw(1);
        return;
    }
    // Out to the full amount at once, back through rest to a third of it the other way, and
    // home: a bounce that dies in one swing.
    Draw(1 + amount_ * (1 - u) * std::cos(1.5f * kPi * u));
}

void SquashStretch::OnDisable() {
    amount_ = 0;
    Draw(1);
}

void SquashStretch::Draw(float height) {
    height_ = height;
    const float across = 1 / std::sqrt(height);  // as tall times as wide squared: the same volume
    if (platform::Renderer* renderer = GetComponent<platform::Renderer>()) renderer->SetDrawScale({across, height, across});
}

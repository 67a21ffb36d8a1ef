/*
 * Keeps an image's fill settings in range: the setters clamp silently, while values loaded through
 * Fields bypass them and are checked and reported in Awake.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {

REGISTER_COMPONENT(Image);

namespace {

constexpr int kLastFillOrigin = 3;

float ClampFill(float amount) {
    // Written as a negated test because each comparison with NaN is false; a plain "amount < 0"
    // would let NaN through.
    if (!(amount >= 0)) return 0;  // NaN too
    return std::min(amount, 1.0f);
}

}  // namespace

void Image::SetFillAmount(float amount) { fillAmount_ = ClampFill(amount); }

void Image::SetFillOrigin(int origin) { fillOrigin_ = std::clamp(origin, 0, kLastFillOrigin); }

void Image::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("sprite", sprite_);
    f("type", type_);
    f("fillMethod", fillMethod_);
    f("fillOrigin", fillOrigin_);
    f("fillClockwise", fillClockwise_);
    f("fillAmount", fillAmount_);
}

// A loaded fillAmount of 1.5 becomes 1 and a fillOrigin of -2 becomes 0. NaN is reported as well,
// since it clamps to 0 and compares unequal to that.
void Image::Awake() {
    // The content loader takes any number; a designer's slip is reported, then made usable.
    if (ClampFill(fillAmount_) != fillAmount_) {
        Log::Error(Concat(gameObject()->Path(), ": Image fillAmount ", fillAmount_, " is outside 0..1; using ",
                          ClampFill(fillAmount_)));
        fillAmount_ = ClampFill(fillAmount_);
    }
    if (fillOrigin_ < 0 || fillOrigin_ > kLastFillOrigin) {
        Log::Error(Concat(gameObject()->Path(), ": Image fillOrigin ", fillOrigin_, " is outside 0..", kLastFillOrigin,
                          "; using ", std::clamp(fillOrigin_, 0, kLastFillOrigin)));
        fillOrigin_ = std::clamp(fillOrigin_, 0, kLastFillOrigin);
    }
}

}  // namespace platform

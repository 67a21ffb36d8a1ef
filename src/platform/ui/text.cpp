/*
 * Exposes the label's settings to content and keeps its font sizes in range. The setter raises a
 * low size silently, while Awake reports a bad loaded value with the object's path and then
 * repairs it.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {

REGISTER_COMPONENT(Text);

namespace {
constexpr int kSmallestFontSize = 1;
}  // namespace

void Text::SetFontSize(int size) { fontSize_ = std::max(size, kSmallestFontSize); }

void Text::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("text", text_);
    f("fontSize", fontSize_);
    f("alignment", alignment_);
    f("fontStyle", fontStyle_);
    f("shrinkToFit", shrinkToFit_);
    f("minFontSize", minFontSize_);
}

void Text::Awake() {
    if (fontSize_ < kSmallestFontSize) {
        Log::Error(Concat(gameObject()->Path(), ": Text fontSize ", fontSize_, " must be at least ", kSmallestFontSize,
                          "; using ", kSmallestFontSize));
        fontSize_ = kSmallestFontSize;
    }
    if (minFontSize_ < kSmallestFontSize || minFontSize_ > fontSize_) {
        // The first check has already made fontSize_ at least 1, so the bounds are in order; a
        // minFontSize_ of 12 with fontSize_ 10 becomes 10.
        const int fixed = std::clamp(minFontSize_, kSmallestFontSize, fontSize_);
        Log::Error(Concat(gameObject()->Path(), ": Text minFontSize ", minFontSize_, " must be from ", kSmallestFontSize,
                          " to the fontSize ", fontSize_, "; using ", fixed));
        minFontSize_ = fixed;
    }
}

}  // namespace platform

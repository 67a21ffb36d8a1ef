/*
 * Fills an image by how near the tracked transform is to the finish, comparing its squared
 * distance with the one Start measured.
 */
#include "ui/ProgressBar.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Fields(platform::FieldVisitor& f) {
    f("fillImage", fillImage, platform::kNeeded);
    f("PC", PC, platform::kNeeded);
    f("FinishLine", FinishLine, platform::kNeeded);
}

void ProgressBar::Start() {
    if (FinishLine) endPos = FinishLine->position();
    fullDist = GetDist();
}

float ProgressBar::GetDist() const {
    if (!PC) return 0;
    const platform::Vector3 d = endPos - PC->position();
    // Left squared, so halfway along a straight 100 units the bar reads 1 - 2500 / 10000 = 0.75.
    return glm::dot(d, d);
}

void ProgressBar::Update() {
    // Past the finish the distance grows again, so the bar keeps its last fill instead of
    // emptying.
    if (!PC || !fillImage || PC->position().z > endPos.z) return;
    // Inverse interpolation from the full distance (empty bar) to none (full bar).
    const float fill = fullDist == 0 ? 0.0f : std::clamp(1.0f - GetDist() / fullDist, 0.0f, 1.0f);
    fillImage->SetFillAmount(fill);
}

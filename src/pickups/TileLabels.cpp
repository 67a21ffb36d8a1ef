/*
 * Start records the x each text begins at, and LateUpdate then moves the text to the camera's x,
 * clamped around that recorded middle.
 */
#include "pickups/TileLabels.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/text_mesh.h"

REGISTER_COMPONENT(TileLabels);

void TileLabels::Fields(platform::FieldVisitor& f) { f("reach", reach); }

void TileLabels::Start() {
    for (platform::TextMesh* text : GetComponentsInChildren<platform::TextMesh>()) {
        labels_.push_back({platform::Ref<platform::TextMesh>(text), text->transform()->position().x});
    }
}

void TileLabels::LateUpdate() {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return;
    const float x = camera->transform()->position().x;
    for (const Label& label : labels_) {
        if (!label.text) continue;
        platform::Transform* t = label.text->transform();
        const platform::Vector3 at = t->position();
        // Clamping around the recorded middle keeps labels from drifting: with middle 0 and reach
        // 8, a camera at x = 10 leaves the label at 8.
        t->SetPosition({std::clamp(x, label.middle - reach, label.middle + reach), at.y, at.z});
    }
}

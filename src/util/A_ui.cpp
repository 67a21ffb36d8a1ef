// The user-interface hit test under the pointer.
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/ui/event_system.h"
#include "util/A.h"

std::vector<UIRaycastResult> A::GetEventSystemRaycastResults() {
    std::vector<UIRaycastResult> results;
    for (const platform::UiRaycastResult& hit : platform::EventSystem::RaycastAll(platform::Input::pointerPosition())) {
        results.push_back({hit.gameObject});
    }
    return results;
}

bool A::IsPointerOverUIElement(const std::vector<UIRaycastResult>& hits) {
    for (const UIRaycastResult& hit : hits) {
        // The settings buttons (vibration, and sound beside it) are taps that do not start play.
        if (hit.gameObject && (hit.gameObject->CompareTag("Settings") || hit.gameObject->CompareTag("Sound"))) return true;
    }
    return false;
}

bool A::IsOverUI() { return IsPointerOverUIElement(GetEventSystemRaycastResults()); }

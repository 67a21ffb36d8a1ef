// The user-interface hit test under the pointer.
#include "platform/core/game_object.h"
#include "util/A.h"

std::vector<UIRaycastResult> A::GetEventSystemRaycastResults() { return {}; }

bool A::IsPointerOverUIElement(const std::vector<UIRaycastResult>& hits) {
    for (const UIRaycastResult& hit : hits) {
        if (hit.gameObject && hit.gameObject->CompareTag("Settings")) return true;
    }
    return false;
}

bool A::IsOverUI() { return IsPointerOverUIElement(GetEventSystemRaycastResults()); }

/*
 * Turns the frame's pointer input into button clicks and answers which elements lie under a screen
 * point. Update passes presses and releases to PointerDown and PointerUp, which both find their
 * button through ButtonAt, and that takes the front of RaycastAll's list. The hit test is static
 * and keeps no state. Click handling relies on a shared list of enabled systems, kept by OnEnable
 * and OnDisable, from which current() picks the one that works.
 */
#include "platform/input/input_module.h"
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform {

REGISTER_COMPONENT(EventSystem);

namespace {

// In the order of enabling, which decides who works: current() takes the first entry that
// qualifies, so when that one is disabled the next takes over.
std::vector<Ref<EventSystem>>& EnabledEventSystems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

// The object's first enabled graphic that the hit test sees, or null.
Graphic* RaycastTargetOf(const GameObject& object) {
    for (const auto& component : object.components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (graphic && graphic->enabled() && graphic->raycastTarget()) return graphic;
    }
    return nullptr;
}

bool DrawsAnything(const GameObject& object) {
    for (const auto& component : object.components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (graphic && graphic->enabled()) return true;
    }
    return false;
}

// Walks a canvas tree in draw order (parents first, then children in order) and appends the
// elements under the point, bottom first.
void CollectHits(const GameObject& object, Vector2 point, int& depth, std::vector<UiRaycastResult>& hits) {
    // Returning before the loop over the children drops the whole subtree.
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    if (DrawsAnything(object)) {
        // Counts objects that draw, hit or not, and runs on across canvases. With a background
        // that is no raycast target, then an image, then its label, a hit on the label has depth
        // 3.
        ++depth;
        Graphic* graphic = RaycastTargetOf(object);
        const RectTransform* rect = object.GetComponent<RectTransform>();
        if (graphic && rect && rect->ContainsScreenPoint(point)) {
            hits.push_back({const_cast<GameObject*>(&object), graphic, point, depth});
        }
    }
    // Outside the rectangle test, so a child that sticks out of its parent can still be hit there.
    for (const Transform* child : object.transform()->children()) CollectHits(*child->gameObject(), point, depth, hits);
}

}  // namespace

EventSystem* EventSystem::current() {
    for (const Ref<EventSystem>& entry : EnabledEventSystems()) {
        EventSystem* system = entry.get();
        if (system && system->isActiveAndEnabled() && Engine::HasCurrent() &&
            system->gameObject()->scene() == &Engine::Current().scene()) {
            return system;
        }
    }
    return nullptr;
}

std::vector<UiRaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    std::vector<UiRaycastResult> hits;
    int depth = 0;
    for (const Canvas* canvas : Canvas::RootCanvases()) CollectHits(*canvas->gameObject(), screenPoint, depth, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Button* EventSystem::ButtonAt(Vector2 screenPoint) {
    const std::vector<UiRaycastResult> hits = RaycastAll(screenPoint);
    if (hits.empty()) return nullptr;
    return hits.front().gameObject->GetComponentInParent<Button>();
}

void EventSystem::OnEnable() {
    auto& systems = EnabledEventSystems();
    systems.erase(std::remove_if(systems.begin(), systems.end(), [](const Ref<EventSystem>& s) { return !s; }),
                  systems.end());
    // Looked up before this system joins the list, so it finds one enabled earlier.
    if (EventSystem* working = current(); working && working != this) {
        Log::Warning(Concat(gameObject()->Path(), ": another EventSystem works at '", working->gameObject()->Path(),
                            "'; this one stays idle"));
    }
    systems.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& systems = EnabledEventSystems();
    systems.erase(std::remove_if(systems.begin(), systems.end(),
                                 [this](const Ref<EventSystem>& s) { return !s || s.get() == this; }),
                  systems.end());
    // A press begun before disabling must not click after enabling again.
    pressed_ = nullptr;
}

void EventSystem::Update() {
    if (current() != this) return;
    const InputSnapshot& input = Input::snapshot();
    if (input.pointerPressed && input.pointerReleased) {
        // Both in one frame: still held means an earlier press ended and a new one began.
        if (input.pointerHeld) {
            // Release first: the other order would click the newly pressed button at once and
            // forget a press that is still held.
            PointerUp(input.pointerPosition);
            PointerDown(input.pointerPosition);
        } else {
            PointerDown(input.pointerPosition);
            PointerUp(input.pointerPosition);
        }
    } else if (input.pointerPressed) {
        PointerDown(input.pointerPosition);
    } else if (input.pointerReleased) {
        PointerUp(input.pointerPosition);
    }
}

void EventSystem::PointerDown(Vector2 position) { pressed_ = ButtonAt(position); }

void EventSystem::PointerUp(Vector2 position) {
    Button* pressed = pressed_.get();
    // Cleared before Click, so onClick handlers already see no pressed button.
    pressed_ = nullptr;
    if (pressed && ButtonAt(position) == pressed) pressed->Click();
}

}  // namespace platform

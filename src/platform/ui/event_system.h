#pragma once
// The user interface's side of the pointer: the hit test of every element under a screen
// point, and the clicks of buttons.
//
// Clicks are processed by the EventSystem component, which one object of the scene carries,
// in its Update: a press on a button followed by a release on the same button fires it (the
// press and the release may fall in one frame). The press and the release are read from the
// frame's Input snapshot and left there, so game code that reads Input sees the same press;
// a component that must ignore presses on some element asks RaycastAll itself.
// Only one EventSystem works at a time: the first one enabled; others stay idle.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class Button;
class Graphic;

struct UiRaycastResult {
    GameObject* gameObject = nullptr;  // the element's object
    Graphic* graphic = nullptr;        // the element hit (the object's first raycast target)
    Vector2 screenPosition{0, 0};      // the point tested [Units: pixels]
    int depth = 0;                     // draw order: a higher depth is drawn later, on top
};

class EventSystem final : public Component {
public:
    // The EventSystem that handles presses: the first enabled one of the current scene.
    static EventSystem* current();

    // Every element under a screen point (pixels, origin bottom-left), topmost first: the
    // enabled graphics that are raycast targets, on active objects below a root canvas, whose
    // rectangle holds the point. Draw order is canvas by canvas (Canvas::sortingOrder), and within
    // a canvas parents below their children and earlier siblings below later ones. One entry
    // per object. Works whether or not the scene has an EventSystem.
    static std::vector<UiRaycastResult> RaycastAll(Vector2 screenPoint);
    // The button a press at this point goes to: the nearest Button on or above the topmost
    // element's object; null when there is none.
    static Button* ButtonAt(Vector2 screenPoint);

    // The button pressed and not yet released; null between presses or when the press missed.
    Button* pressedButton() const { return pressed_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void PointerDown(Vector2 position);
    void PointerUp(Vector2 position);

    Ref<Button> pressed_;
};

}  // namespace platform

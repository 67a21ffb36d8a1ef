#pragma once
// A control that fires its onClick event when the player presses on it and lets go while
// still on it. Presses reach it through the scene's EventSystem (event_system.h), which goes
// to the topmost element under the finger: the button is the nearest one on that element's
// object or above it. A button therefore needs an image or text on its object or below it that
// is a raycast target, and is covered by any element drawn above it.
//
// The EventSystem does not consume the press: components that read Input see the same press.
#include "platform/core/component.h"
#include "platform/ui/ui_method.h"

namespace platform {

class Button final : public Component {
public:
    // A button that is not interactable still takes presses (so elements below it do not),
    // but does not fire.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    UiEvent& onClick() { return onClick_; }
    const UiEvent& onClick() const { return onClick_; }

    // Fires onClick now, as a completed press does; nothing while not interactable or not
    // active and enabled.
    void Click();

    void Fields(FieldVisitor& f) override;
    // Reports a button that no press can reach: no EventSystem in the scene.
    void Start() override;

private:
    bool interactable_ = true;
    UiEvent onClick_;
};

}  // namespace platform

/*
 * Runs the onClick event through Click, which checks the button's state first, and warns at start
 * when no EventSystem exists.
 */
#include "platform/ui/button.h"

#include "platform/core/clone.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/event_system.h"

namespace platform {

REGISTER_COMPONENT(Button);

void Button::Click() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    onClick_.Invoke(*gameObject(), "Button onClick");
}

void Button::Fields(FieldVisitor& f) {
    f("interactable", interactable_);
    f("onClick", onClick_);
}

// The scene search also finds an EventSystem that is present but not current.
void Button::Start() {
    if (!EventSystem::current() && !FindObjectOfType<EventSystem>()) {
        Log::Warning(Concat(gameObject()->Path(), ": Button has no EventSystem in the scene to bring it presses"));
    }
}

}  // namespace platform

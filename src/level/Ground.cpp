/*
 * Looks up the segment's exit trigger in Awake and keeps it so that HideExitTrigger can switch it
 * off later. Without a child 1 the reference stays empty and hiding does nothing.
 */
#include "level/Ground.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(Ground);

void Ground::Awake() {
    platform::Transform* exit = transform()->GetChild(1);
    if (!exit) {
        platform::Log::Error(platform::Concat("'", gameObject()->Path(), "': a ground segment needs its exit trigger as child 1"));
        return;
    }
    exitTriggerGo = exit->gameObject();
}

void Ground::HideExitTrigger() {
    if (exitTriggerGo) exitTriggerGo->SetActive(false);
}

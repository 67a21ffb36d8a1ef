/*
 * Writes the prefix and the current level number into this object's label once, at start; nothing
 * here refreshes it later.
 */
#include "ui/LevelText.h"

#include "flow/GameController.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

REGISTER_COMPONENT(LevelText);

void LevelText::Fields(platform::FieldVisitor& f) { f("beforeString", beforeString); }

void LevelText::Start() {
    if (auto* label = GetComponent<platform::Text>()) label->SetText(beforeString + std::to_string(GameController::Level));
}

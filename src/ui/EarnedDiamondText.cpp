/*
 * Writes the level's earnings to the text on its own object, once at start.
 */
#include "ui/EarnedDiamondText.h"

#include <string>

#include "flow/GameController.h"
#include "platform/core/registry.h"

REGISTER_COMPONENT(EarnedDiamondText);

void EarnedDiamondText::Start() {
    txt = GetComponent<platform::Text>();
    if (txt) txt->SetText(std::to_string(GameController::Ins()->earnedDiamond));
}

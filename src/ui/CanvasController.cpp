/*
 * Shows the game's state on the canvas and passes two events back into play. The panels follow the
 * state whenever PanelControl is called, an emptied health bar ends the run or starts the dance
 * through the controller's player, and each diamond raises the counter, the saved total and the
 * level's earnings together.
 */
#include "ui/CanvasController.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "flow/GameController.h"
#include "platform/core/registry.h"
#include "player/Player.h"
#include "ui/CounterPulse.h"
#include "ui/SavingNotice.h"
#include "util/A.h"
#include "util/SaturatingInt.h"

REGISTER_COMPONENT(CanvasController);

namespace {
void Show(const platform::Ref<platform::GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// The counter's text as a decimal integer; anything else counts from 0.
int ReadCount(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // No digits were read. Text with a number in front, such as "12x", still gives 12.
    if (end == text.c_str()) return 0;
    // A long is wider than an int here: a count past the int range reads as the range's end.
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void CanvasController::Fields(platform::FieldVisitor& f) {
    f("PanelMenu", PanelMenu, platform::kNeeded);
    f("PanelHUD", PanelHUD, platform::kNeeded);
    f("PanelComplete", PanelComplete, platform::kNeeded);
    f("PanelGameOver", PanelGameOver, platform::kNeeded);
    f("healthBar", healthBar, platform::kNeeded);
    f("diamondIcon", diamondIcon, platform::kNeeded);
    f("diamonAmount", diamonAmount, platform::kNeeded);
}

void CanvasController::Start() {
    // Until this is set, an empty bar does not reach the player and diamonds are not added to the
    // level's earnings.
    GC = GameController::Ins();
    // The canvas also says, once, when progress stops being saved.
    if (!GetComponent<SavingNotice>()) gameObject()->AddComponent<SavingNotice>();
}

void CanvasController::PanelControl() {
    Show(PanelMenu, GameController::IsStarting());
    Show(PanelHUD, GameController::IsPlaying());
    Show(PanelComplete, GameController::IsCompleted());
    Show(PanelGameOver, GameController::IsGameOver());
}

void CanvasController::HealthBar(float target) {
    if (healthBar) healthBar->SetFillAmount(target);
    // Reads the fill back after it is set, so the test below sees the kept value; without a bar
    // the same 0..1 range is applied by hand, and a target of -0.2 counts as 0.
    const float fill = healthBar ? healthBar->fillAmount() : std::max(0.0f, std::min(1.0f, target));
    if (fill > 0) return;
    Player* player = GC ? GC->PC.get() : nullptr;
    if (!player) return;
    // An empty bar in any other state, such as the menu or after game over, does nothing.
    if (GameController::IsPlaying()) {
        player->Dead({0, -1, 0});
    } else if (GameController::IsLevelEnd()) {
        player->Dancing();
    }
}

void CanvasController::SetDiamondAmount() {
    // The displayed text is itself the running count: "41" becomes 42, which is both shown and
    // saved. At the top of the int range the sum stays there instead of wrapping.
    const int count = SaturatingAdd(diamonAmount ? ReadCount(diamonAmount->text()) : 0, 1);
    if (diamonAmount) diamonAmount->SetText(std::to_string(count));
    A::SetData(Data::Diamond, count);
    if (GC) GC->earnedDiamond = SaturatingAdd(GC->earnedDiamond, 1);
    if (CounterPulse* pulse = diamondIcon ? diamondIcon->GetComponent<CounterPulse>() : nullptr) pulse->Pulse();
}

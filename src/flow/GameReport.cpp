// The diamonds on a run's result line, so a replay that collects one diamond more or less
// shows it: those of the level being played (multiplied by the tile's factor once the runner
// stopped on one) and the player's total as saved: every diamond picked up is saved as the
// counter reaches it, while the controller's own total only catches up at completion or at the
// next scene load, so after a game over only the saved total is the one the player keeps.
// The page's state tells the saved total alone.
#include "flow/Data.h"
#include "flow/GameController.h"
#include "platform/app/run_report.h"
#include "platform/core/clone.h"
#include "platform/store/prefs.h"
#include "util/A.h"

namespace {

const platform::RunReportRegistration reportDiamonds("diamonds", [] {
    const GameController* controller = platform::FindObjectOfType<GameController>();
    const int saved = A::GetData<int>(Data::Diamond).value_or(GameController::Diamond);
    return platform::Json{{"level", controller ? controller->earnedDiamond : 0}, {"total", saved}};
});

const platform::PageReportRegistration pageDiamonds("diamonds", [] {
    return platform::Json(platform::Prefs::GetInt(DataKey(Data::Diamond)));
});

}  // namespace

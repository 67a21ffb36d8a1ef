#include "pickups/XMoveObject.h"

#include "flow/GameController.h"
#include "pickups/Pingpong.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "util/A.h"

REGISTER_COMPONENT(XMoveObject);

void XMoveObject::Update() {
    if (GameController::IsGameOver()) return;
    // Time since the app started, not the level: after a reload it picks up mid-sweep.
    const float p = Pingpong(platform::Time::time(), LoopTime);
    transform()->SetPosition(A::ChangeX(minX + (p / LoopTime) * (maxX - minX), transform()->position()));
}

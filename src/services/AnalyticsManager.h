#pragma once
// Starts the analytics service and the social SDK once per process, reports level
// progression, and stands the game still while the social SDK's interface covers it.
#include "flow/StaticState.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class AnalyticsManager : public platform::Component {
public:
    // The one live instance; empty until the first is created (flow/StaticState.h).
    static inline platform::Ref<AnalyticsManager>& inst = staticGameState.analytics;

    void Awake() override;

    void GameStarted(int level);
    void GameFinished(bool complete, int level);

    // The social SDK's init-complete and hide/show callbacks.
    void InitCallback();
    void OnHideGame(bool isGameShown);
};

#pragma once
// A fresh engine with recording device backends, for the game's device services. The shared
// values these components read (the vibration switch, the analytics instance) are put back
// afterwards so one test cannot leak into the next.
#include "flow/GameController.h"
#include "flow/StaticState.h"
#include "platform/device/device.h"
#include "support/engine_fixture.h"

namespace test {

class ServicesTest : public EngineTest {
protected:
    ServicesTest() {
        platform::Device::InstallHaptics(&haptics);
        platform::Device::InstallAnalytics(&analytics);
        platform::Device::InstallSocial(&social);
        ResetStaticGameState();
    }
    ~ServicesTest() override {
        platform::Device::InstallHaptics(nullptr);
        platform::Device::InstallAnalytics(nullptr);
        platform::Device::InstallSocial(nullptr);
        ResetStaticGameState();
    }

    platform::RecordingHaptics haptics;
    platform::RecordingAnalytics analytics;
    platform::RecordingSocial social;
};

}  // namespace test

#include "services/Haptics.h"

#include "flow/GameController.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/device/device.h"

REGISTER_COMPONENT(Haptics);

namespace {

void Play(platform::HapticType type) { platform::Device::haptics().Play(type); }

}  // namespace

void Haptics::HapticVibrate(int intensity) {
    if (!GameController::Vibration || intensity < 0) return;
    switch (intensity) {
        case 0: Play(platform::HapticType::Selection); break;
        case 1: Play(platform::HapticType::LightImpact); break;
        case 2: Play(platform::HapticType::MediumImpact); break;
        case 3: Play(platform::HapticType::HeavyImpact); break;
        default: platform::Device::haptics().Vibrate(); break;
    }
}

void Haptics::SuccessVibration(int times) {
    if (GameController::Vibration && !vibrating) StartCoroutine(SuccessVibrationEn(times));
}

// Once started the pattern plays to its end: switching vibration off mid-way would cut
// the celebration short in an odd place.
platform::Routine Haptics::SuccessVibrationEn(int times) {
    if (!GameController::Vibration) co_return;
    vibrating = true;
    Play(platform::HapticType::Success);
    for (int i = 0; i < times; ++i) {
        co_await platform::WaitFrames(platform::Random::Range(8, 18));
        Play(platform::HapticType::Success);
    }
    co_await platform::WaitFrames(20);
    Play(platform::HapticType::LightImpact);
    vibrating = false;
}

// Deactivation ends the pattern's routine before its last step; without this the flag would
// stay up and keep every later pattern out.
void Haptics::OnDisable() { vibrating = false; }

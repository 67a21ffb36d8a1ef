#pragma once
// Haptic feedback for gameplay events: the game's intensity numbers turned into the device's
// haptic types, and the short celebratory pattern of a completed level. Silent while the
// player has switched vibration off.
#include "flow/Singleton.h"
#include "platform/core/routine.h"

class Haptics : public Singleton<Haptics> {
public:
    // True while the completion pattern runs, so a second request cannot double it.
    bool vibrating = false;

    // 0 selection, 1 light, 2 medium, 3 heavy impact, 4 or more the plain vibration; below
    // 0 nothing.
    void HapticVibrate(int intensity);
    // The completion pattern: times + 1 success haptics, then a light impact.
    void SuccessVibration(int times);
    platform::Routine SuccessVibrationEn(int times);

    void OnDisable() override;
};

// The browser's device backends.
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/openal_audio.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/store/browser_storage.h"

extern "C" {
// device_web.js. Both never throw: a browser without vibration or without a document gives 0.
int stairrun_vibrate(const int* milliseconds, int count);
int stairrun_page_hidden();
int stairrun_prefers_reduced_motion();
}

namespace platform {
namespace {

void VibrateFor(const std::vector<int>& pattern) {
    if (!pattern.empty()) stairrun_vibrate(pattern.data(), static_cast<int>(pattern.size()));
}

// Browsers without navigator.vibrate (desktops, iOS) play nothing; so does one that refuses,
// e.g. before the player has touched the page.
class WebHaptics final : public HapticsBackend {
public:
    void Play(HapticType type) override { VibrateFor(VibrationPattern(type)); }
    void Vibrate() override { VibrateFor({kPlainVibrationMs}); }
};

}  // namespace

void InstallWebDeviceBackends() {
    auto social = std::make_unique<LocalSocial>();
    // Opened in a background tab: covered until the page calls SetWindowFocus(true).
    if (stairrun_page_hidden() != 0) social->SetFocus(false);
    DeviceBackends backends;
    backends.haptics = std::make_unique<WebHaptics>();
    backends.analytics = std::make_unique<StorageAnalytics>(OpenBrowserStorage(), kBrowserAnalyticsKey);
    backends.social = std::move(social);
    std::string error;
    backends.audio = OpenAlAudio::Open(error);
    if (!backends.audio) Log::Warning(Concat("the game plays without sound: ", error));
    // Browsers refuse sound before the player touches the page.
    Audio::RequireGesture();
    InstallOwnedDeviceBackends(std::move(backends));
    Device::SetReducedMotion(stairrun_prefers_reduced_motion() != 0);
}

}  // namespace platform

#pragma once
// Where the game finds the device services it reports to: haptics, analytics, the social SDK
// and the sound output. The app installs the backends of its platform at start-up; tests
// install recording ones. Until something is installed each service is a silent stand-in that
// does nothing (the social SDK never finishes initialising), so the game runs without the app.
#include <filesystem>
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/device/analytics.h"
#include "platform/device/haptics.h"
#include "platform/device/social.h"

namespace platform {

class RecordingAudio;

class Device {
public:
    static HapticsBackend& haptics();
    static AnalyticsBackend& analytics();
    static SocialBackend& social();
    static AudioBackend& audio();

    // Each installs a backend (not owned; it must outlive its installation) and returns the
    // one it replaces, null for the stand-in. Installing null puts the stand-in back.
    static HapticsBackend* InstallHaptics(HapticsBackend* backend);
    static AnalyticsBackend* InstallAnalytics(AnalyticsBackend* backend);
    static SocialBackend* InstallSocial(SocialBackend* backend);
    // The sounds loaded so far are handed to the new backend (platform::Audio).
    static AudioBackend* InstallAudio(AudioBackend* backend);

    // The window backend calls this when its window gains or loses the focus; the social SDK
    // may cover the game, and the sound output is suspended while the focus is away.
    static void SetWindowFocus(bool focused);

    // Whether the player asked for less motion (the page's prefers-reduced-motion, the native
    // --reduced-motion): the game then leaves out shakes and kicks of the view.
    static bool reducedMotion();
    static void SetReducedMotion(bool reduced);
};

struct DeviceBackends {
    std::unique_ptr<HapticsBackend> haptics;
    std::unique_ptr<AnalyticsBackend> analytics;
    std::unique_ptr<SocialBackend> social;
    std::unique_ptr<AudioBackend> audio;
};

// Installs the backends and owns them until they are replaced or uninstalled; a null one
// leaves the stand-in for that service. Calling it again replaces the earlier ones.
void InstallOwnedDeviceBackends(DeviceBackends backends);

// Where a desktop's sounds go: to the speakers, or into a recording (headless runs).
enum class AudioOutput { Speakers, Recording };
// A desktop's backends, owned as InstallOwnedDeviceBackends owns them: haptics as debug log
// lines, analytics appended to kAnalyticsFileName in `dataFolder` (which must exist), the
// local social SDK, and OpenAL's output (silent, with a warning, without a sound device) or a
// RecordingAudio.
void InstallLocalDeviceBackends(const std::filesystem::path& dataFolder, AudioOutput audio);
// The recording a headless run plays into; null when the sounds go elsewhere.
const RecordingAudio* InstalledRecordingAudio();
// The browser's backends (web build only, device_web.cpp), owned the same way: haptics through
// navigator.vibrate where the browser has it and silent where it has not; analytics as the
// same JSON lines kept in local storage under kBrowserAnalyticsKey (the newest
// kBrowserAnalyticsMaxLines); the local social SDK, whose covering follows the page's
// visibility: the page calls Device::SetWindowFocus(false) when it is hidden and (true) when
// it is shown again. A page that starts hidden starts covered. Sound goes through the
// browser's OpenAL and waits for the first gesture (platform::Audio::Unlock).
void InstallWebDeviceBackends();
// Puts the stand-ins back and frees the backends installed with the functions above.
void UninstallDeviceBackends();

}  // namespace platform

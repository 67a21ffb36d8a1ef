#pragma once
// Where the game finds the device services it reports to: haptics, analytics and the social
// SDK. The app installs the backends of its platform at start-up; tests install recording
// ones. Until something is installed each service is a silent stand-in that does nothing
// (the social SDK never finishes initialising), so the game runs without the app.
#include <filesystem>

#include "platform/device/analytics.h"
#include "platform/device/haptics.h"
#include "platform/device/social.h"

namespace platform {

class Device {
public:
    static HapticsBackend& haptics();
    static AnalyticsBackend& analytics();
    static SocialBackend& social();

    // Each installs a backend (not owned; it must outlive its installation) and returns the
    // one it replaces, null for the stand-in. Installing null puts the stand-in back.
    static HapticsBackend* InstallHaptics(HapticsBackend* backend);
    static AnalyticsBackend* InstallAnalytics(AnalyticsBackend* backend);
    static SocialBackend* InstallSocial(SocialBackend* backend);

    // The window backend calls this when its window gains or loses the focus.
    static void SetWindowFocus(bool focused);
};

// A desktop's backends, owned here until replaced or uninstalled: haptics as debug log lines,
// analytics appended to kAnalyticsFileName in `dataFolder` (which must exist), the local
// social SDK. Calling it again replaces the earlier ones.
void InstallLocalDeviceBackends(const std::filesystem::path& dataFolder);
// Puts the stand-ins back and frees the backends InstallLocalDeviceBackends made.
void UninstallDeviceBackends();

}  // namespace platform

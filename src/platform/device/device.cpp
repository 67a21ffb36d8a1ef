#include "platform/device/device.h"

#include <memory>

namespace platform {
namespace {

class SilentHaptics final : public HapticsBackend {
public:
    void Play(HapticType) override {}
    void Vibrate() override {}
};

class SilentAnalytics final : public AnalyticsBackend {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, std::string_view) override {}
};

class SilentSocial final : public SocialBackend {
public:
    bool isInitialized() const override { return false; }
    void Initialize(InitCompleteCallback, HideCallback) override {}
    void EnableAutoLogAppEvents() override {}
    void ActivateApp() override {}
};

struct Installed {
    HapticsBackend* haptics = nullptr;
    AnalyticsBackend* analytics = nullptr;
    SocialBackend* social = nullptr;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

struct OwnedBackends {
    std::unique_ptr<HapticsBackend> haptics;
    std::unique_ptr<AnalyticsBackend> analytics;
    std::unique_ptr<SocialBackend> social;
};

OwnedBackends& Owned() {
    static OwnedBackends owned;
    return owned;
}

template <class T>
T* Replace(T*& slot, T* backend) {
    T* previous = slot;
    slot = backend;
    return previous;
}

}  // namespace

HapticsBackend& Device::haptics() {
    static SilentHaptics silent;
    return Current().haptics ? *Current().haptics : silent;
}

AnalyticsBackend& Device::analytics() {
    static SilentAnalytics silent;
    return Current().analytics ? *Current().analytics : silent;
}

SocialBackend& Device::social() {
    static SilentSocial silent;
    return Current().social ? *Current().social : silent;
}

HapticsBackend* Device::InstallHaptics(HapticsBackend* backend) { return Replace(Current().haptics, backend); }

AnalyticsBackend* Device::InstallAnalytics(AnalyticsBackend* backend) {
    return Replace(Current().analytics, backend);
}

SocialBackend* Device::InstallSocial(SocialBackend* backend) { return Replace(Current().social, backend); }

void Device::SetWindowFocus(bool focused) { social().SetFocus(focused); }

void InstallOwnedDeviceBackends(std::unique_ptr<HapticsBackend> haptics, std::unique_ptr<AnalyticsBackend> analytics,
                                std::unique_ptr<SocialBackend> social) {
    Device::InstallHaptics(haptics.get());
    Device::InstallAnalytics(analytics.get());
    Device::InstallSocial(social.get());
    // The earlier ones go only now, when nothing points at them any more.
    Owned() = OwnedBackends{std::move(haptics), std::move(analytics), std::move(social)};
}

void InstallLocalDeviceBackends(const std::filesystem::path& dataFolder) {
    InstallOwnedDeviceBackends(std::make_unique<LogHaptics>(),
                               std::make_unique<FileAnalytics>(dataFolder / kAnalyticsFileName),
                               std::make_unique<LocalSocial>());
}

void UninstallDeviceBackends() {
    Device::InstallHaptics(nullptr);
    Device::InstallAnalytics(nullptr);
    Device::InstallSocial(nullptr);
    Owned() = OwnedBackends{};
}

}  // namespace platform

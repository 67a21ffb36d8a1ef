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

struct LocalBackends {
    LogHaptics haptics;
    FileAnalytics analytics;
    LocalSocial social;
    explicit LocalBackends(const std::filesystem::path& dataFolder) : analytics(dataFolder / kAnalyticsFileName) {}
};

std::unique_ptr<LocalBackends>& Locals() {
    static std::unique_ptr<LocalBackends> locals;
    return locals;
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

void InstallLocalDeviceBackends(const std::filesystem::path& dataFolder) {
    auto made = std::make_unique<LocalBackends>(dataFolder);
    Device::InstallHaptics(&made->haptics);
    Device::InstallAnalytics(&made->analytics);
    Device::InstallSocial(&made->social);
    // The earlier ones go only now, when nothing points at them any more.
    Locals() = std::move(made);
}

void UninstallDeviceBackends() {
    Device::InstallHaptics(nullptr);
    Device::InstallAnalytics(nullptr);
    Device::InstallSocial(nullptr);
    Locals().reset();
}

}  // namespace platform

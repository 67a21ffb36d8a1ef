#include "platform/device/device.h"

#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/openal_audio.h"
#include "platform/audio/recording_audio.h"
#include "platform/core/log.h"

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
    // Neither callback is called, and isInitialized stays false afterwards.
    void Initialize(InitCompleteCallback, HideCallback) override {}
    void EnableAutoLogAppEvents() override {}
    void ActivateApp() override {}
};

// One service: what is installed, what is owned, and the stand-in used while nothing is.
template <class Backend, class Silent>
struct Slot {
    Backend* installed = nullptr;
    // May differ from `installed`: Install moves only the raw pointer, so an owned backend stays
    // alive while another stands in for it.
    std::unique_ptr<Backend> owned;

    Backend& get() {
        static Silent silent;
        return installed ? *installed : silent;
    }
    Backend* Install(Backend* backend) {
        Backend* previous = installed;
        installed = backend;
        return previous;
    }
};

struct Services {
    Slot<HapticsBackend, SilentHaptics> haptics;
    Slot<AnalyticsBackend, SilentAnalytics> analytics;
    Slot<SocialBackend, SilentSocial> social;
    // The sound output's slot is platform::Audio's own; this keeps the one installed here.
    std::unique_ptr<AudioBackend> ownedAudio;
};

Services& Current() {
    static Services services;
    return services;
}

// Installs each and only then frees the earlier owned ones, when nothing points at them any more.
template <class Backend, class Silent>
void InstallOwned(Slot<Backend, Silent>& slot, std::unique_ptr<Backend> backend, Backend* (*install)(Backend*)) {
    install(backend.get());
    slot.owned = std::move(backend);
}

// The owned audio backend under its concrete type, or null when that backend is not a
// RecordingAudio.
const RecordingAudio*& Recording() {
    static const RecordingAudio* recording = nullptr;
    return recording;
}

// Null when the output cannot be opened; the caller installs that null as it is.
std::unique_ptr<AudioBackend> SpeakersOrSilence() {
    std::string error;
    std::unique_ptr<AudioBackend> audio = OpenAlAudio::Open(error);
    if (!audio) Log::Warning(Concat("the game plays without sound: ", error));
    return audio;
}

}  // namespace

HapticsBackend& Device::haptics() { return Current().haptics.get(); }
AnalyticsBackend& Device::analytics() { return Current().analytics.get(); }
SocialBackend& Device::social() { return Current().social.get(); }
AudioBackend& Device::audio() { return Audio::output(); }

HapticsBackend* Device::InstallHaptics(HapticsBackend* backend) { return Current().haptics.Install(backend); }
AnalyticsBackend* Device::InstallAnalytics(AnalyticsBackend* backend) { return Current().analytics.Install(backend); }
SocialBackend* Device::InstallSocial(SocialBackend* backend) { return Current().social.Install(backend); }

AudioBackend* Device::InstallAudio(AudioBackend* backend) { return Audio::InstallOutput(backend); }

void Device::SetWindowFocus(bool focused) {
    social().SetFocus(focused);
    Audio::SetFocus(focused);
}

namespace {
bool& ReducedMotion() {
    static bool reduced = false;
    return reduced;
}
}  // namespace

bool Device::reducedMotion() { return ReducedMotion(); }
void Device::SetReducedMotion(bool reduced) { ReducedMotion() = reduced; }

void InstallOwnedDeviceBackends(DeviceBackends backends) {
    Services& s = Current();
    InstallOwned(s.haptics, std::move(backends.haptics), &Device::InstallHaptics);
    InstallOwned(s.analytics, std::move(backends.analytics), &Device::InstallAnalytics);
    InstallOwned(s.social, std::move(backends.social), &Device::InstallSocial);
    // Has to read the pointer before the move below empties it; a null backend casts to null.
    Recording() = dynamic_cast<const RecordingAudio*>(backends.audio.get());
    Device::InstallAudio(backends.audio.get());
    // Comes after the install because this assignment destroys the earlier owned output.
    s.ownedAudio = std::move(backends.audio);
}

void InstallLocalDeviceBackends(const std::filesystem::path& dataFolder, AudioOutput audio) {
    DeviceBackends backends;
    backends.haptics = std::make_unique<LogHaptics>();
    backends.analytics = std::make_unique<FileAnalytics>(dataFolder / kAnalyticsFileName);
    backends.social = std::make_unique<LocalSocial>();
    backends.audio = audio == AudioOutput::Speakers ? SpeakersOrSilence() : std::make_unique<RecordingAudio>();
    InstallOwnedDeviceBackends(std::move(backends));
}

const RecordingAudio* InstalledRecordingAudio() {
    // The remembered recording may have been displaced through Device::InstallAudio, so it counts
    // only while its address is that of the current output.
    return Recording() && &Audio::output() == Recording() ? Recording() : nullptr;
}

// An empty set installs null in every slot and then frees whatever was owned.
void UninstallDeviceBackends() { InstallOwnedDeviceBackends(DeviceBackends{}); }

}  // namespace platform

#include "services/AnalyticsManager.h"

#include <string>

#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/device/device.h"

REGISTER_COMPONENT(AnalyticsManager);

namespace {

void ActivateSocial(platform::SocialBackend& social) {
    social.EnableAutoLogAppEvents();
    social.ActivateApp();
}

}  // namespace

void AnalyticsManager::Awake() {
    // Every scene load brings its own copy; the first one, kept across loads, already did the
    // start-up, which must happen once per process.
    if (inst && inst.get() != this) {
        platform::Destroy(this);
        return;
    }
    inst = this;
    platform::SocialBackend& social = platform::Device::social();
    if (social.isInitialized()) {
        ActivateSocial(social);
    } else {
        // The SDK keeps its callbacks for the process; the manager may be gone by then.
        const platform::Ref<AnalyticsManager> self(this);
        social.Initialize(
            [self] {
                if (self) self->InitCallback();
            },
            [self](bool isGameShown) {
                if (self) self->OnHideGame(isGameShown);
            });
    }
    platform::Device::analytics().Initialize();
    platform::DontDestroyOnLoad(gameObject());
}

void AnalyticsManager::GameStarted(int level) {
    platform::Device::analytics().ProgressionEvent(platform::ProgressionStatus::Start, std::to_string(level));
}

void AnalyticsManager::GameFinished(bool complete, int level) {
    const auto status = complete ? platform::ProgressionStatus::Complete : platform::ProgressionStatus::Fail;
    platform::Device::analytics().ProgressionEvent(status, std::to_string(level));
}

void AnalyticsManager::InitCallback() {
    platform::SocialBackend& social = platform::Device::social();
    if (social.isInitialized()) {
        ActivateSocial(social);
    } else {
        platform::Log::Debug("social SDK: failed to initialise; app events are not logged");
    }
}

void AnalyticsManager::OnHideGame(bool isGameShown) { platform::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

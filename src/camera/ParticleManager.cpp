#include "camera/ParticleManager.h"

#include "platform/core/registry.h"
#include "platform/render/particle_system.h"

REGISTER_COMPONENT(ParticleManager);

void ParticleManager::Start() { StartCoroutine(SwitchOffAfterDuration()); }

platform::Routine ParticleManager::SwitchOffAfterDuration() {
    const auto* system = GetComponent<platform::ParticleSystem>();
    const float duration = system ? system->main().duration : 0.0f;
    co_await platform::WaitForSeconds(duration);
    // Deactivated, never destroyed: the effect can be shown again, and then stays.
    gameObject()->SetActive(false);
}

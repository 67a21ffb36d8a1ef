#pragma once
// A particle system with handles to the modules it is tuned through. Each handle points into
// the same system, so a setting written through one changes the system itself.
#include "platform/render/particle_system.h"

struct ParticleVar {
    explicit ParticleVar(platform::ParticleSystem* ps)
        : particleSystem(ps),
          emissionModule(&ps->emission()),
          mainModule(&ps->main()),
          shapeModule(&ps->shape()),
          trailModule(&ps->trails()),
          renderer(&ps->renderer()) {}

    platform::Ref<platform::ParticleSystem> particleSystem;
    platform::ParticleSystem::EmissionModule* emissionModule;
    platform::ParticleSystem::MainModule* mainModule;
    platform::ParticleSystem::ShapeModule* shapeModule;
    platform::ParticleSystem::TrailModule* trailModule;
    platform::ParticleSystem::RendererModule* renderer;
};

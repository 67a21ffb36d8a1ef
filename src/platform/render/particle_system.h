#pragma once
// Particles: confetti, showers and puffs. A system emits for `duration` seconds (again and
// again when looping), at `rateOverTime` per second plus its bursts, from a shape around its
// object; each particle flies with its start speed under gravity and fades through the colour
// over its lifetime. Emission points along the object's +y (turn the object to aim it).
//
//   { "type": "ParticleSystem", "fields": {
//       "duration": 2, "looping": false, "startLifetime": [1.5, 2.5], "startSpeed": [6, 11],
//       "startSize": [0.12, 0.22], "startColor": ["#EB5757", "#F2C94C", "#56CCF2", "#6FCF97"],
//       "gravityModifier": 0.5, "maxParticles": 300, "simulationSpace": "World",
//       "rateOverTime": 0, "bursts": [{"time": 0, "count": 150}],
//       "shapeType": "Cone", "angle": 30, "radius": 0.5,
//       "colorOverLifetime": [[0, "#FFFFFFFF"], [0.8, "#FFFFFFFF"], [1, "#FFFFFF00"]],
//       "sizeOverLifetime": [1, 1], "renderMode": "Confetti" } }
//
// Ranges are a number or [min, max] (drawn uniformly per particle); startColor is one colour
// or a list to pick from. Simulation runs in Update, with or without a window.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace platform {

struct CameraView;
struct WorldQuad;

struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float value) : min(value), max(value) {}
    FloatRange(float low, float high) : min(low), max(high) {}
};

struct ParticleBurst {
    float time = 0;  // [Units: s] from the start of each cycle
    int count = 10;
};

struct GradientKey {
    float time = 0;  // [Limits: 0..1] fraction of the lifetime
    Color color;
};

enum class ParticleShapeType { Cone, Box, Sphere };
enum class ParticleSimulationSpace { Local, World };
// Billboard: a soft round sprite facing the camera. Confetti: a flat paper square tumbling in 3D.
enum class ParticleRenderMode { Billboard, Confetti };

template <>
struct EnumNames<ParticleShapeType> {
    static constexpr const char* names[] = {"Cone", "Box", "Sphere"};
};
template <>
struct EnumNames<ParticleSimulationSpace> {
    static constexpr const char* names[] = {"Local", "World"};
};
template <>
struct EnumNames<ParticleRenderMode> {
    static constexpr const char* names[] = {"Billboard", "Confetti"};
};

template <>
struct FieldCodec<FloatRange> : detail::PlainCopy<FloatRange> {
    static const char* Name() { return "number or [min, max]"; }
    static bool Load(const Json& v, FloatRange& out, FieldLoadContext&, std::string& error);
    static Json Save(const FloatRange& v) { return {v.min, v.max}; }
};
template <>
struct FieldCodec<ParticleBurst> : detail::PlainCopy<ParticleBurst> {
    static const char* Name() { return "burst"; }
    static bool Load(const Json& v, ParticleBurst& out, FieldLoadContext&, std::string& error);
    static Json Save(const ParticleBurst& v) { return {{"time", v.time}, {"count", v.count}}; }
};
template <>
struct FieldCodec<GradientKey> : detail::PlainCopy<GradientKey> {
    static const char* Name() { return "gradient key"; }
    static bool Load(const Json& v, GradientKey& out, FieldLoadContext&, std::string& error);
    static Json Save(const GradientKey& v) { return {v.time, FieldCodec<Color>::Save(v.color)}; }
};

class ParticleSystem final : public Component {
public:
    struct MainModule {
        float duration = 5;  // [Units: s] [Limits: > 0]
        bool looping = true;
        FloatRange startLifetime{5};  // [Units: s]
        FloatRange startSpeed{5};     // [Units: world units/s]
        FloatRange startSize{1};      // [Units: world units]
        std::vector<Color> startColor{Color(1, 1, 1, 1)};
        float gravityModifier = 0;  // times the 9.81 m/s² of the world
        int maxParticles = 1000;
        bool playOnAwake = true;
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // [Units: particles/s]
        std::vector<ParticleBurst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleShapeType shapeType = ParticleShapeType::Cone;
        float angle = 25;   // cone half-angle [Units: degrees] [Limits: 0..90]
        float radius = 1;   // cone base and sphere [Units: world units]
        Vector3 boxSize{1, 1, 1};  // a box's sides, centred on the object [Units: world units]
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        std::vector<GradientKey> gradient;  // by time; empty means white
        Color Evaluate(float t) const;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1, end = 1;  // multipliers of the start size at birth and at death
    };
    // Declared so tuning code can reach it; trails are not drawn.
    struct TrailModule {
        bool enabled = false;
    };
    struct RendererModule {
        ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    };

    MainModule& main() { return main_; }
    EmissionModule& emission() { return emission_; }
    ShapeModule& shape() { return shape_; }
    ColorOverLifetimeModule& colorOverLifetime() { return colorOverLifetime_; }
    SizeOverLifetimeModule& sizeOverLifetime() { return sizeOverLifetime_; }
    TrailModule& trails() { return trails_; }
    RendererModule& renderer() { return renderer_; }
    const MainModule& main() const { return main_; }

    // Starts (again) from time 0, keeping particles already flying.
    void Play();
    // Stops emitting; particles in flight live out their lives.
    void Stop();
    // Removes every particle.
    void Clear();
    void Emit(int count);
    // Playing: started and not yet finished (emitting, or particles still alive).
    bool isPlaying() const { return playing_; }
    // Emitting: playing, and within the duration (always, when looping).
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Advances the simulation by dt seconds.
    void Simulate(float dt);
    void Collect(const CameraView& camera, std::vector<WorldQuad>& into) const;

    void Fields(FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Particle {
        Vector3 position, velocity;
        float age, lifetime, size;
        Color color;
        Vector3 spinAxis;
        float spin, spinSpeed;
    };
    void EmitOne();
    void EmitDue(float from, float to);
    void RejectBadSettings();
    float Draw(const FloatRange& range);
    Vector3 WorldPosition(const Particle& p) const;

    MainModule main_;
    EmissionModule emission_;
    ShapeModule shape_;
    ColorOverLifetimeModule colorOverLifetime_;
    SizeOverLifetimeModule sizeOverLifetime_;
    TrailModule trails_;
    RendererModule renderer_;
    FloatRange sizeOverLifetimeField_{1};

    std::vector<Particle> particles_;
    RandomGenerator random_;
    float time_ = 0;
    float rateCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace platform

/*
 * Runs particle effects from settings to quads ready for drawing. Awake repairs the loaded
 * settings and derives the over-lifetime modules from them, so it has to come before playback.
 * Each Update passes the frame time to Simulate, which ages and moves the particles, drops the
 * dead and then emits what the elapsed span owes. Collect reads the same particle list and appends
 * one quad per particle for the camera. The cycle clock, the fractional emission carry and the
 * playing and emitting flags link these steps.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/draw_list.h"
#include "platform/render/render_system.h"

namespace platform {

REGISTER_COMPONENT(ParticleSystem);

namespace {

constexpr float kGravity = 9.81f;  // [Units: world units/s^2]
constexpr float kPi = 3.14159265358979f;

// Each system draws from its own generator, so effects never shift the game's shared random
// sequence (a seeded run plays out the same with or without particles).
uint64_t NextSystemSeed() {
    // Seeds follow from the order in which systems awake, not from a clock, so the same order
    // gives the same effects. The multiplier is odd, so different counter values give different
    // seeds.
    static uint64_t counter = 0x5EEDu;
    return ++counter * 0x9E3779B97F4A7C15ull;
}

bool LoadNumber(const Json& v, float& out, const char* what, std::string& error) {
    if (!v.is_number()) {
        error = std::string(what) + " expects a number, got " + DescribeJson(v);
        return false;
    }
    out = v.get<float>();
    return true;
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

bool FieldCodec<FloatRange>::Load(const Json& v, FloatRange& out, FieldLoadContext&, std::string& error) {
    if (v.is_number()) {
        out = FloatRange(v.get<float>());
        return true;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        // The pair is stored before its order is checked, so go by the return value, not by out.
        // Equal ends pass.
        out = FloatRange(v[0].get<float>(), v[1].get<float>());
        if (out.min <= out.max) return true;
        error = "a range [min, max] needs min <= max, got " + DescribeJson(v);
        return false;
    }
    error = "expected a number or [min, max], got " + DescribeJson(v);
    return false;
}

bool FieldCodec<ParticleBurst>::Load(const Json& v, ParticleBurst& out, FieldLoadContext&, std::string& error) {
    Json time, count;
    // The size test refuses an object with an extra key beside the two.
    if (v.is_object() && v.size() == 2 && v.contains("time") && v.contains("count")) {
        time = v["time"];
        count = v["count"];
    } else if (v.is_array() && v.size() == 2) {
        time = v[0];
        count = v[1];
    } else {
        error = "a burst is {\"time\": s, \"count\": n} or [s, n], got " + DescribeJson(v);
        return false;
    }
    if (!LoadNumber(time, out.time, "a burst's time", error)) return false;
    if (!count.is_number_integer() || count.get<int>() < 0) {
        error = "a burst's count expects a whole number 0 or more, got " + DescribeJson(count);
        return false;
    }
    out.count = count.get<int>();
    return true;
}

bool FieldCodec<GradientKey>::Load(const Json& v, GradientKey& out, FieldLoadContext&, std::string& error) {
    if (!v.is_array() || v.size() != 2) {
        error = "a gradient key is [time, colour], got " + DescribeJson(v);
        return false;
    }
    if (!LoadNumber(v[0], out.time, "a gradient key's time", error)) return false;
    if (!ParseColor(v[1], out.color, error)) return false;
    // Both ends are allowed. Order between keys can't be checked here, where one key is seen at a
    // time; RejectBadSettings does that.
    if (out.time < 0 || out.time > 1) {
        error = "a gradient key's time is a fraction of the lifetime, 0..1, got " + DescribeJson(v[0]);
        return false;
    }
    return true;
}

// Holds the first colour before the first key and the last after the last key, and blends linearly
// between neighbours. Keys must be in order of time. With keys at 0, 0.8 and 1, t = 0.9 falls
// halfway between the last two.
Color ParticleSystem::ColorOverLifetimeModule::Evaluate(float t) const {
    if (!enabled || gradient.empty()) return {1, 1, 1, 1};
    if (t <= gradient.front().time) return gradient.front().color;
    for (size_t i = 1; i < gradient.size(); ++i) {
        const GradientKey& a = gradient[i - 1];
        const GradientKey& b = gradient[i];
        // Two keys at the same time make a hard step: at that time the first one's colour shows,
        // just after it the blend starts from the second's.
        if (t <= b.time) {
            const float span = b.time - a.time;
            return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1);
        }
    }
    return gradient.back().color;
}

void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
    // EmitDue leaves out its lower bound, so starting at 0 would miss these bursts. The negative
    // start also keeps the steady rate out of this call.
    EmitDue(-1, 0);  // bursts at time 0 go off at once
}

// playing_ stays set until Simulate finds no particle left. The cycle clock stands still
// meanwhile.
void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::isEmitting() const { return playing_ && emitting_; }

float ParticleSystem::Draw(const FloatRange& range) {
    // The shift leaves 53 random bits, as many as a double holds exactly, and the factor is
    // 1/2^53, so u is in [0, 1). Narrowing to float can still round it up to 1, so range.max is a
    // possible result.
    const double u = static_cast<double>(random_.NextU64() >> 11) * (1.0 / 9007199254740992.0);
    return range.min + (range.max - range.min) * static_cast<float>(u);
}

// Works on a system that isn't playing too: Simulate moves and ages particles before it looks at
// playing_.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the limit a new particle is dropped, not queued, and no old one makes way for it.
    if (static_cast<int>(particles_.size()) >= main_.maxParticles) return;
    Vector3 position(0), direction(0, 1, 0);
    if (shape_.enabled) {
        switch (shape_.shapeType) {
            case ParticleShapeType::Cone: {
                const float around = Draw({0, 2 * kPi});
                // The square root spreads particles evenly over the disc, whose area grows with
                // the square of the radius. A draw of 0.25 gives reach 0.5: a quarter of the
                // particles land in the inner half, which is a quarter of the area.
                const float reach = std::sqrt(Draw({0, 1}));
                position = {std::cos(around) * reach * shape_.radius, 0, std::sin(around) * reach * shape_.radius};
                // The lean grows from none at the centre to the full angle at the rim. At 45
                // degrees and reach 0.5 the tangent is 0.5, about 27 degrees. The clamp stops
                // short of 90, where the tangent runs off to infinity.
                const float tilt = std::tan(std::clamp(shape_.angle, 0.0f, 89.0f) * kDeg2Rad) * reach;
                direction = glm::normalize(Vector3(std::cos(around) * tilt, 1, std::sin(around) * tilt));
                break;
            }
            case ParticleShapeType::Box:
                position = Vector3(Draw({-0.5f, 0.5f}), Draw({-0.5f, 0.5f}), Draw({-0.5f, 0.5f})) * shape_.boxSize;
                break;
            case ParticleShapeType::Sphere: {
                Vector3 d(Draw({-1, 1}), Draw({-1, 1}), Draw({-1, 1}));
                // A vector this close to zero has no usable direction to normalize, so it becomes
                // straight up.
                if (glm::dot(d, d) < 1e-6f) d = {0, 1, 0};
                direction = glm::normalize(d);
                // The cube root does for volume what the square root does for the cone's disc: a
                // draw of 0.125 lands at half the radius.
                position = direction * shape_.radius * std::cbrt(Draw({0, 1}));
                break;
            }
        }
    }
    Particle p;
    p.velocity = direction * Draw(main_.startSpeed);
    p.position = position;
    // World particles are placed once, at birth, and stay behind when the object moves on. The
    // object's scale stretches the start position but not the speed, since the velocity is only
    // rotated.
    if (main_.simulationSpace == ParticleSimulationSpace::World) {
        const Matrix4& world = transform()->localToWorldMatrix();
        p.position = Vector3(world * Vector4(position, 1));
        p.velocity = glm::normalize(transform()->rotation()) * p.velocity;
    }
    p.age = 0;
    // The floor keeps the division by lifetime in Collect away from zero.
    p.lifetime = std::max(0.01f, Draw(main_.startLifetime));
    p.size = Draw(main_.startSize);
    const size_t colours = main_.startColor.size();
    p.color = colours == 0 ? Color(1, 1, 1, 1)
                           : main_.startColor[std::min(colours - 1, static_cast<size_t>(Draw({0, static_cast<float>(colours)})))];
    // z is at least 0.2, so the axis can't be zero and normalizing it is well defined.
    p.spinAxis = glm::normalize(Vector3(Draw({-1, 1}), Draw({-1, 1}), Draw({0.2f, 1})));
    p.spin = Draw({0, 2 * kPi});
    p.spinSpeed = Draw({4, 10});
    particles_.push_back(p);
}

// Bursts whose time falls in (from, to], then the steady rate over that span.
void ParticleSystem::EmitDue(float from, float to) {
    if (!emission_.enabled) return;
    for (const ParticleBurst& burst : emission_.bursts) {
        // Leaving out the lower bound makes a burst on the border of two steps go off once: at 0.5
        // it belongs to (0, 0.5], not to (0.5, 1].
        if (burst.time > from && burst.time <= to) Emit(burst.count);
    }
    if (to <= from || from < 0) return;
    // The fraction left over carries to the next step, as truncation alone would lose slow rates.
    // At 10 per second and steps of 0.016 s each adds 0.16; the seventh reaches 1.12, emits one
    // and keeps 0.12.
    rateCarry_ += emission_.rateOverTime * (to - from);
    const int whole = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(whole);
    Emit(whole);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // In Local space this vector is in the object's own axes, so turning the object turns the pull
    // with it.
    const Vector3 gravity(0, -kGravity * main_.gravityModifier, 0);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.spin += p.spinSpeed * dt;
    }
    // The dead go before anything is emitted, which frees room under maxParticles and leaves
    // Collect with ages below the lifetime.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_) return;
    if (emitting_) {
        float from = time_;
        float to = time_ + dt;
        // One long step may cross several cycles. With duration 2, time 1.5 and dt 3, it emits
        // (1.5, 2], then (0, 2], then (0, 0.5] and ends at 0.5. Duration must stay above 0, also
        // when changed through main(), or a looping system would not leave this loop.
        while (to >= main_.duration && emitting_) {
            EmitDue(from, main_.duration);
            if (main_.looping) {
                to -= main_.duration;
                from = 0;
                // The new cycle's span starts just after 0, so its bursts at time 0 need their own
                // call.
                EmitDue(-1, 0);
            } else {
                emitting_ = false;
                to = main_.duration;
            }
        }
        if (emitting_) EmitDue(from, to);
        time_ = to;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main_.simulationSpace == ParticleSimulationSpace::World) return p.position;
    return Vector3(transform()->localToWorldMatrix() * Vector4(p.position, 1));
}

void ParticleSystem::Collect(const CameraView& camera, std::vector<WorldQuad>& into) const {
    const bool confetti = renderer_.renderMode == ParticleRenderMode::Confetti;
    for (const Particle& p : particles_) {
        const float t = p.age / p.lifetime;
        float size = p.size;
        // A multiplier from 1 to 0 at t = 0.25 turns size 0.2 into 0.15.
        if (sizeOverLifetime_.enabled) size *= sizeOverLifetime_.start + (sizeOverLifetime_.end - sizeOverLifetime_.start) * t;
        WorldQuad quad;
        quad.center = WorldPosition(p);
        quad.color = Multiply(p.color, colorOverLifetime_.Evaluate(t));
        if (confetti) {
            const Quaternion turn = glm::angleAxis(p.spin, p.spinAxis);
            quad.right = turn * Vector3(size * 0.5f, 0, 0);
            // The paper is oblong, its up side 0.6 of its right side. The turn comes from the
            // particle's own spin; the object's rotation doesn't enter.
            quad.up = turn * Vector3(0, size * 0.3f, 0);
        } else {
            quad.right = camera.right * (size * 0.5f);
            quad.up = camera.up * (size * 0.5f);
            quad.round = true;
        }
        into.push_back(quad);
    }
}

void ParticleSystem::Fields(FieldVisitor& f) {
    f("duration", main_.duration);
    f("looping", main_.looping);
    f("startLifetime", main_.startLifetime);
    f("startSpeed", main_.startSpeed);
    f("startSize", main_.startSize);
    f("startColor", main_.startColor);
    f("gravityModifier", main_.gravityModifier);
    f("maxParticles", main_.maxParticles);
    f("playOnAwake", main_.playOnAwake);
    f("simulationSpace", main_.simulationSpace);
    f("emission", emission_.enabled);
    f("rateOverTime", emission_.rateOverTime);
    f("bursts", emission_.bursts);
    f("shapeType", shape_.shapeType);
    f("angle", shape_.angle);
    f("radius", shape_.radius);
    f("boxSize", shape_.boxSize);
    f("colorOverLifetime", colorOverLifetime_.gradient);
    // Loaded into a holding field; Awake copies it over the module's start and end, replacing
    // values set there earlier.
    f("sizeOverLifetime", sizeOverLifetimeField_);
    f("renderMode", renderer_.renderMode);
}

void ParticleSystem::RejectBadSettings() {
    const std::string where = gameObject()->Path() + ": ParticleSystem ";
    // Written as a negation so that NaN is caught too, as for the rate below.
    if (!(main_.duration > 0)) {
        Log::Error(Concat(where, "duration ", main_.duration, " must be above 0 seconds; using 1"));
        main_.duration = 1;
    }
    if (main_.maxParticles < 0) {
        Log::Error(Concat(where, "maxParticles ", main_.maxParticles, " must be 0 or more; using 0"));
        main_.maxParticles = 0;
    }
    if (!(emission_.rateOverTime >= 0)) {
        Log::Error(Concat(where, "rateOverTime ", emission_.rateOverTime, " must be 0 or more; using 0"));
        emission_.rateOverTime = 0;
    }
    // A box is as big as its boxSize; a radius is for cones and spheres. One given a radius
    // and no size is read as the square of that reach it must have meant, and told.
    if (shape_.shapeType == ParticleShapeType::Box && shape_.radius != ShapeModule{}.radius &&
        shape_.boxSize == ShapeModule{}.boxSize) {
        // A radius of 3 becomes a box of 6 by 1 by 6.
        const float side = 2 * std::abs(shape_.radius);
        Log::Error(Concat(where, "a Box shape is sized by boxSize, not radius ", shape_.radius, "; using boxSize [", side,
                          ", 1, ", side, "]"));
        shape_.boxSize = {side, 1, side};
    }
    for (size_t i = 1; i < colorOverLifetime_.gradient.size(); ++i) {
        if (colorOverLifetime_.gradient[i].time < colorOverLifetime_.gradient[i - 1].time) {
            Log::Error(Concat(where, "colorOverLifetime keys must be in order of time; key ", i, " comes before key ", i - 1,
                              "; sorting them"));
            // The stable sort keeps keys of equal time in their written order, which a hard colour
            // step depends on. One sort settles the whole list, so the loop ends after the first
            // report.
            std::stable_sort(colorOverLifetime_.gradient.begin(), colorOverLifetime_.gradient.end(),
                             [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
            break;
        }
    }
}

void ParticleSystem::Awake() {
    random_.Seed(NextSystemSeed());
    RejectBadSettings();
    // Runs after the checks so that the modules are derived from repaired settings. Giving any
    // gradient key is what switches the colour module on.
    colorOverLifetime_.enabled = !colorOverLifetime_.gradient.empty();
    sizeOverLifetime_.start = sizeOverLifetimeField_.min;
    sizeOverLifetime_.end = sizeOverLifetimeField_.max;
    sizeOverLifetime_.enabled = sizeOverLifetime_.start != 1 || sizeOverLifetime_.end != 1;
}

void ParticleSystem::OnEnable() {
    RenderSystem::Current().Add(this);
    if (main_.playOnAwake) Play();
}

// Takes back the pointer given in OnEnable and drops the particles in flight. Enabling again
// restarts from time 0 with playOnAwake; otherwise the system stays idle until Play.
void ParticleSystem::OnDisable() {
    RenderSystem::Current().Remove(this);
    Clear();
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::Update() { Simulate(Engine::Current().time().deltaTime()); }

}  // namespace platform

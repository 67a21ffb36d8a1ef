/*
 * Keeps one set of fog, ambient, ground, floor and outline values in the current engine's
 * RenderSystem, which reads them again for each frame it builds. The static accessors work
 * straight on that shared state, while a RenderSettings component holds its own copies and pushes
 * them in once, in Awake. Bad numbers are logged and replaced or refused, so they don't reach the
 * lighting. Lights take another path: they register themselves while enabled and are read in
 * place.
 */
#include "platform/render/render_settings.h"

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/render_system.h"

namespace platform {

REGISTER_COMPONENT(RenderSettings);
REGISTER_COMPONENT(Light);

namespace {

RenderSettingsState& State() { return RenderSystem::Current().settings(); }

// Strict at the end, so the fog range can't have zero length: 40..40 fails, 0..1 passes. NaN fails
// too, since comparisons with it are false.
bool ValidFogDistances(float start, float end) { return start >= 0 && end > start; }

// A field that must lie from 0 to 1: else named in an error and the default kept.
float Fraction(const GameObject* owner, const char* field, float value, float fallback) {
    if (value >= 0 && value <= 1) return value;
    Log::Error(Concat(owner->Path(), ": RenderSettings ", field, " ", value, " must be from 0 to 1; using ", fallback));
    return fallback;
}

}  // namespace

bool RenderSettings::fog() { return State().fog; }
void RenderSettings::SetFog(bool on) { State().fog = on; }
Color RenderSettings::fogColor() { return State().fogColor; }
void RenderSettings::SetFogColor(const Color& color) { State().fogColor = color; }
float RenderSettings::fogStartDistance() { return State().fogStartDistance; }
float RenderSettings::fogEndDistance() { return State().fogEndDistance; }
Color RenderSettings::ambientLight() { return State().ambientLight; }
void RenderSettings::SetAmbientLight(const Color& color) { State().ambientLight = color; }

float RenderSettings::groundLineX() { return State().groundLineX; }

void RenderSettings::SetGroundLineX(float x) {
    if (!(x >= 0)) {
        Log::Error(Concat("RenderSettings ground line x ", x, " must be 0 or more; keeping ", State().groundLineX));
        return;
    }
    State().groundLineX = x;
}

// Both ends change together or not at all. From 40..160, a call with 200 and 300 is taken whole,
// while 200 and 160 leaves 40..160 in place.
void RenderSettings::SetFogDistances(float start, float end) {
    if (!ValidFogDistances(start, end)) {
        Log::Error(Concat("RenderSettings fog distances ", start, "..", end, " need 0 <= start < end; keeping ",
                          State().fogStartDistance, "..", State().fogEndDistance));
        return;
    }
    State().fogStartDistance = start;
    State().fogEndDistance = end;
}

// These write only the component's copies; nothing shows until Awake carries them over. The ground
// line has no field here, so it is set through SetGroundLineX.
void RenderSettings::Fields(FieldVisitor& f) {
    f("fog", fog_);
    f("fogColor", fogColor_);
    f("fogStartDistance", fogStartDistance_);
    f("fogEndDistance", fogEndDistance_);
    f("ambientLight", ambientLight_);
    f("groundBands", groundBands_);
    f("groundTint", groundTint_);
    f("floor", floor_);
    f("floorHeight", floorHeight_);
    f("floorShade", floorShade_);
    f("floorFogLimit", floorFogLimit_);
    f("rimOutlineColor", rimOutlineColor_);
    f("rimOutlineWidth", rimOutlineWidth_);
}

void RenderSettings::Awake() {
    SetFog(fog_);
    SetFogColor(fogColor_);
    SetAmbientLight(ambientLight_);
    // Fallbacks come from a fresh state, not the current one: a groundBands of 1.5 becomes 0.07
    // whatever was set before.
    const RenderSettingsState defaults;
    RenderSettingsState& state = State();
    state.groundBands = Fraction(gameObject(), "groundBands", groundBands_, defaults.groundBands);
    state.groundTint = Fraction(gameObject(), "groundTint", groundTint_, defaults.groundTint);
    state.floor = floor_;
    state.floorHeight = floorHeight_;
    state.floorShade = Fraction(gameObject(), "floorShade", floorShade_, defaults.floorShade);
    state.floorFogLimit = Fraction(gameObject(), "floorFogLimit", floorFogLimit_, defaults.floorFogLimit);
    state.rimOutlineColor = rimOutlineColor_;
    if (rimOutlineWidth_ >= 0) {
        state.rimOutlineWidth = rimOutlineWidth_;
    } else {
        Log::Error(Concat(gameObject()->Path(), ": RenderSettings rimOutlineWidth ", rimOutlineWidth_,
                          " must be 0 or more; drawing no outline"));
    }
    // Tested ahead of SetFogDistances, which tests again, so that the error can name the object
    // and is logged once.
    if (!ValidFogDistances(fogStartDistance_, fogEndDistance_)) {
        Log::Error(Concat(gameObject()->Path(), ": RenderSettings fog distances ", fogStartDistance_, "..",
                          fogEndDistance_, " need 0 <= fogStartDistance < fogEndDistance; keeping ",
                          fogStartDistance(), "..", fogEndDistance()));
        return;
    }
    SetFogDistances(fogStartDistance_, fogEndDistance_);
}

void Light::SetIntensity(float intensity) {
    // Written as a negation so that NaN is refused as well; 0 is accepted and gives a black light.
    if (!(intensity >= 0)) {
        Log::Error(Concat(gameObject() ? gameObject()->Path() : "light", ": Light intensity ", intensity,
                          " must be 0 or more; keeping ", intensity_));
        return;
    }
    intensity_ = intensity;
}

void Light::Fields(FieldVisitor& f) {
    f("color", color_);
    f("intensity", intensity_);
}

// Fields writes the intensity without going through SetIntensity, so a loaded value is checked
// here.
void Light::Awake() {
    if (!(intensity_ >= 0)) {
        Log::Error(Concat(gameObject()->Path(), ": Light intensity ", intensity_, " must be 0 or more; using 1"));
        intensity_ = 1;
    }
}

// The list holds plain pointers and Lighting takes its first entry: among several enabled lights
// the earliest enabled one shines, and disabling it hands over to the next.
void Light::OnEnable() { RenderSystem::Current().Add(this); }
void Light::OnDisable() { RenderSystem::Current().Remove(this); }

}  // namespace platform

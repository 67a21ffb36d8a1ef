#pragma once
// The scene's fog and ambient light. Game code sets them at run time through the static
// accessors (the level colour: RenderSettings::SetFogColor(c)); a RenderSettings component in
// the scene gives a scene's starting values:
//
//   { "type": "RenderSettings", "fields": { "fogColor": "#A8D8EA", "fogStartDistance": 40,
//                                           "fogEndDistance": 160, "ambientLight": "#858A99",
//                                           "groundBands": 0.16, "groundTint": 0.2,
//                                           "floor": true, "floorHeight": -40, "floorShade": 0.8,
//                                           "floorFogLimit": 0.7, "rimOutlineColor": "#0A1C45",
//                                           "rimOutlineWidth": 0.05 } }
//
// Ground tops carry soft bands across them, "groundBands" darker than the rest in full light,
// and take "groundTint" of the fog's hue between their painted lines. Below the world, where
// nothing is drawn, a floor at "floorHeight" in a shade of the fog colour ("floorShade" of it)
// shows through the fog ("floorFogLimit" of it at most, to the fog's end) and beyond the fog
// melts into it: a ground and a horizon under the course. Rim surfaces (the runner) get an
// outline "rimOutlineWidth" wide in "rimOutlineColor", seen through whatever covers them.
//
// The sky is cleared to the fog colour while fog is on, so far things melt into it. Values
// belong to the current engine and go back to the defaults when the scene reloads (then the
// scene's component, if any, sets them again).
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class RenderSettings final : public Component {
public:
    static bool fog();
    static void SetFog(bool on);
    static Color fogColor();
    static void SetFogColor(const Color& color);
    // Linear fog by depth from the camera: none before the start, all at the end.
    // [Units: world units] [Limits: 0 <= start < end]
    static float fogStartDistance();
    static float fogEndDistance();
    static void SetFogDistances(float start, float end);
    // The light every lit surface gets from all around, on top of the directional light.
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
    // Ground surfaces carry a painted line along z at x = -this and x = this, and take a
    // shade of the fog colour outside them; 0 (the default): no lines. [Units: world units]
    // [Limits: >= 0]
    static float groundLineX();
    static void SetGroundLineX(float x);

    void Fields(FieldVisitor& f) override;
    void Awake() override;

private:
    // [Limits: 0..1]
    float groundBands_ = 0.07f;
    float groundTint_ = 0;
    bool floor_ = false;
    float floorHeight_ = 0;   // [Units: world units]
    float floorShade_ = 0.8f;  // [Limits: 0..1] of the fog colour
    float floorFogLimit_ = 0.7f;  // [Limits: 0..1] how much of the floor the fog covers, to its end
    Color rimOutlineColor_{0.04f, 0.11f, 0.27f, 1};
    float rimOutlineWidth_ = 0;  // [Units: world units] [Limits: >= 0]
    bool fog_ = true;
    Color fogColor_{0.66f, 0.85f, 0.92f, 1};
    float fogStartDistance_ = 40;
    float fogEndDistance_ = 160;
    Color ambientLight_{0.4f, 0.42f, 0.48f, 1};
};

// The one directional light: it shines along its object's forward axis.
//   { "type": "Light", "fields": { "color": "#FFF4E0", "intensity": 1.0 } }
// Without one, surfaces are lit from above and behind the camera as if it were there.
class Light final : public Component {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    // [Limits: >= 0]
    float intensity() const { return intensity_; }
    void SetIntensity(float intensity);

    void Fields(FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Color color_{1, 1, 1, 1};
    float intensity_ = 1;
};

}  // namespace platform

#pragma once
// The camera's jolts, as a shake of the drawn view only (platform::Camera::SetViewJolt): the
// camera itself stays exactly where the follow puts it, and so does everything that looks
// through it (the diamonds' flight to the counter, what counts as seen). A long shake when
// the game is lost; short kicks for a landing (a dip) and for an obstacle striking a rider or
// the runner (a rattle). A player who asked for less motion gets none of them.
#include "platform/core/component.h"
#include "platform/core/math.h"

class CameraShake : public platform::Component {
public:
    float duration = 0.35f;     // [Units: s] [Limits: > 0] of the game-over shake
    float amplitude = 0.45f;    // [Units: world units] its first jolt's reach, fading to 0
    float landingDip = 0.22f;   // [Units: world units] how far the view drops as he lands
    float landingTime = 0.25f;  // [Units: s] [Limits: > 0]
    float knockJolt = 0.08f;    // [Units: world units] an obstacle knocking a rider off
    float hitJolt = 0.25f;      // [Units: world units] the runner striking an obstacle
    float rattleTime = 0.2f;    // [Units: s] [Limits: > 0] of a knock's or a hit's rattle

    enum class Kick { Landing, Knock, Hit };
    // Kicks the view of the main camera, when it has a shake; a weaker kick does not cut a
    // stronger one short.
    static void KickView(Kick kick);

    void Fields(platform::FieldVisitor& f) override;
    void LateUpdate() override;
    void OnDisable() override;

    bool shaking() const { return shaking_; }
    // The jolt given to the view this frame. [Units: world units]
    platform::Vector3 jolt() const { return applied_; }

private:
    struct Kicking {
        bool dip = false;
        float reach = 0;  // [Units: world units]
        float time = 0;   // [Units: s]
        float elapsed = 0;
        float Left() const { return time > 0 ? reach * (1 - elapsed / time) : 0; }
    };

    void Begin(Kick kick);
    platform::Vector3 GameOverShake();
    platform::Vector3 KickJolt();
    void Apply(platform::Vector3 jolt);

    bool wasGameOver_ = false;
    bool shaking_ = false;
    float elapsed_ = 0;
    Kicking kick_;
    platform::Vector3 applied_{0, 0, 0};
};

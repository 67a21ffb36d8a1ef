#pragma once
// The runner's squash and stretch: he stretches as he springs off for a jump down and
// squashes as he lands, each settling with a small bounce, keeping his volume. Only his
// picture changes (Renderer::SetDrawScale about his feet): his bones, hang points, colliders
// and everything that plays by them stay exactly where they are.
#include "platform/core/component.h"

class SquashStretch : public platform::Component {
public:
    float takeOffStretch = 0.16f;  // [Limits: 0..0.5] height gained at the take-off's peak, a fraction
    float landingSquash = 0.24f;   // [Limits: 0..0.5] height lost as he lands, a fraction
    float settleTime = 0.24f;      // [Units: s] [Limits: > 0] for each to settle

    void Fields(platform::FieldVisitor& f) override;
    void LateUpdate() override;
    void OnDisable() override;

    void TakeOff() { Begin(takeOffStretch); }
    void Land() { Begin(-landingSquash); }
    // This frame's height over his own, 1 at rest.
    float height() const { return height_; }

private:
    void Begin(float amount);
    void Draw(float height);

    float amount_ = 0;   // signed: a stretch above 0, a squash below
    float elapsed_ = 0;  // [Units: s]
    float height_ = 1;
};

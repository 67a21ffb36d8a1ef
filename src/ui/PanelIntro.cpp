#include "ui/PanelIntro.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/graphic.h"
#include "services/GameSound.h"

REGISTER_COMPONENT(PanelIntro);

void PanelIntro::Fields(platform::FieldVisitor& f) {
    f("delay", delay);
    f("duration", duration);
    f("startScale", startScale);
    f("sound", sound);
}

void PanelIntro::OnEnable() {
    Settle();  // a panel shown again mid-entrance starts from how it was made
    scale_ = transform()->localScale();
    for (platform::Graphic* graphic : GetComponentsInChildren<platform::Graphic>()) {
        entered_.push_back({platform::Ref<platform::Graphic>(graphic), graphic->color(), graphic->raycastTarget()});
    }
    StartCoroutine(Enter());
}

// Hidden mid-entrance, the panel is put back as it was made, ready for the next time.
void PanelIntro::OnDisable() { Settle(); }

void PanelIntro::Show(float shown, bool takesTaps) {
    const float eased = 1 - (1 - shown) * (1 - shown);  // quick at first, settling softly
    transform()->SetLocalScale(scale_ * (startScale + (1 - startScale) * eased));
    for (const Entering& e : entered_) {
        if (!e.graphic) continue;
        platform::Color color = e.color;
        color.a *= shown;
        e.graphic->SetColor(color);
        e.graphic->SetRaycastTarget(e.raycastTarget && takesTaps);
    }
}

void PanelIntro::Settle() {
    if (entered_.empty()) return;
    Show(1, true);
    transform()->SetLocalScale(scale_);
    entered_.clear();
}

platform::Routine PanelIntro::Enter() {
    // What can be seen can be tapped, from the first faint frame on.
    Show(0, delay <= 0);
    if (delay > 0) co_await platform::WaitForSeconds(delay);
    if (!sound.empty()) GameSound::Play(sound);
    float t = 0;
    while (t < duration) {
        Show(std::clamp(t / duration, 0.0f, 1.0f), true);
        co_await platform::NextFrame();
        t += platform::Time::deltaTime();
    }
    Settle();
}

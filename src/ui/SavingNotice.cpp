/*
 * Polls the preference store each frame until it reports why saving stopped, then logs the reason
 * and builds the line of text. From then on Update only runs the clock that hides it.
 */
#include "ui/SavingNotice.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

void SavingNotice::Update() {
    // line_ stays set after the line is hidden, so the store is not asked again and a second
    // notice is never made.
    if (line_) {
        shownFor_ += platform::Time::unscaledDeltaTime();
        if (shownFor_ >= kShownSeconds && line_->activeSelf()) line_->SetActive(false);
        return;
    }
    platform::PreferenceStore* store = platform::Prefs::Installed();
    if (!store) return;
    const std::string why = store->TakeSavingStopped();
    if (why.empty()) return;
    platform::Log::Warning("saving stopped (" + why + "); the player is told on screen");
    Show();
}

void SavingNotice::Show() {
    line_ = platform::GameObject::Create("SavingNotice");
    line_->transform()->SetParent(transform(), false);
    auto* rect = line_->AddComponent<platform::RectTransform>();
    // Across the bottom of the screen, clear of the counters at its top.
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    // The anchors span the parent's width, so -32 leaves a margin of 16 at either side, while 40
    // is the full height.
    rect->SetSizeDelta({-32, 40});
    rect->SetAnchoredPosition({0, 10});
    auto* label = line_->AddComponent<platform::Text>();
    label->SetFontSize(kFontSize);
    label->SetColor({0.2f, 0.2f, 0.25f, 0.9f});  // the dark of the hint panels, readable on the light course
    label->SetText(kText);
}

#pragma once
// The panels per game state, the health bar the hanging enemies drain, and the diamond counter.
#include "flow/Singleton.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

class GameController;

class CanvasController : public Singleton<CanvasController> {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    // Each panel is shown exactly in its state.
    void PanelControl();
    // Sets the health (the bar's fill, kept within 0..1); an empty bar kills the player in
    // play and starts his finish turn in the finish zone.
    void HealthBar(float target);
    // Counts one collected diamond: the counter, the saved total and the level's earnings.
    void SetDiamondAmount();

    platform::Ref<platform::GameObject> PanelMenu;
    platform::Ref<platform::GameObject> PanelHUD;
    platform::Ref<platform::GameObject> PanelComplete;
    platform::Ref<platform::GameObject> PanelGameOver;
    platform::Ref<platform::Image> healthBar;
    platform::Ref<GameController> GC;
    platform::Ref<platform::RectTransform> diamondIcon;
    platform::Ref<platform::Text> diamonAmount;
};

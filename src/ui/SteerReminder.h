#pragma once
// A newcomer who only holds the finger runs straight into the first obstacle. On the first
// level, until the player first steers, this shows its hint (its first child) whenever an
// obstacle is within reach ahead; once he has turned the runner it never shows again.
#include <vector>

#include "platform/core/component.h"

class Obstacle;

class SteerReminder : public platform::Component {
public:
    int onLevel = 1;          // the level it helps on
    float reach = 30;         // [Units: world units] ahead of the runner: 1.5 s at his speed
    float steeredYaw = 8;     // [Units: degrees] a turn this far from straight ahead is steering

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    bool showing() const { return showing_; }
    bool steered() const { return steered_; }

private:
    bool ObstacleWithinReach() const;
    void Show(bool show);

    platform::Ref<platform::GameObject> hint_;
    std::vector<platform::Ref<Obstacle>> obstacles_;
    bool lookedAtCourse_ = false;
    bool steered_ = false;
    bool showing_ = true;  // as the scene has it, until the first Show
};

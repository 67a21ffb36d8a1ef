#pragma once
// A small line at the top of the screen, shown once in a session when the player's progress
// stops being saved (a full disk, a store another program holds, a newer version's store):
// the player learns it from the game, not only from a log line nobody reads. It is made only
// then, so a session that saves has no such object at all.
#include "platform/core/component.h"

namespace platform {
class GameObject;
}

class SavingNotice : public platform::Component {
public:
    static constexpr const char* kText = "Progress is not being saved";
    static constexpr float kShownSeconds = 6;  // [Units: s] of real time, paused or not
    static constexpr int kFontSize = 22;  // [Units: canvas units]

    void Update() override;

private:
    void Show();

    platform::GameObject* line_ = nullptr;
    float shownFor_ = 0;  // [Units: s]
};

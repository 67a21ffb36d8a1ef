#pragma once
// A bot that plays like a person: it taps to start, then holds a finger down and steers with
// small finger moves, never jumping the pointer, reading the course through ordinary queries
// (rays cast ahead for obstacles). A developer's and a test's tool (--autoplay), not game code.
#include "platform/input/input.h"

class Autoplay final : public platform::InputSource {
public:
    void Poll(int frame, glm::vec2 screenSize, platform::InputState& into) override;

    // How far ahead the bot looks for obstacles [Units: world units].
    float lookAhead = 20;

private:
    enum class Phase { WaitForMenu, Tapping, Holding, Lifted };

    // The lane (world x) the runner should head for, clear of obstacles ahead if any is.
    float ChooseLane(const glm::vec3& runner) const;
    float ClearanceAhead(const glm::vec3& runner, float laneX) const;
    void Steer(glm::vec2 screenSize, platform::InputState& into);

    Phase phase_ = Phase::WaitForMenu;
    int phaseFrame_ = 0;
    glm::vec2 finger_{0.5f, 0.3f};  // viewport units
    float lane_ = 0;
};

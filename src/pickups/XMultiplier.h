#pragma once
// A tile of the finish zone. The runner who stops on it (his finish turn) completes the level:
// the tile flashes and multiplies the diamonds earned in the level by its factor.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class GameController;
namespace platform {
class Renderer;
}

class XMultiplier : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;

    // Starts the flash (bindable from the scene).
    void Effect();
    platform::Routine EffectOverTime();

    int Multiplier = 1;
    platform::Ref<platform::Renderer> rend;
    platform::Ref<GameController> GC;
    platform::Color startColor{0, 0, 0, 0};
    std::vector<platform::Color> colors;

private:
    const platform::Color target{1, 1, 1, 1};
    const float lerpDuration = 1.5f;  // [Units: s]
};

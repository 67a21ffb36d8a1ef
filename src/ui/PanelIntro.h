#pragma once
// How a panel enters: whenever it is made active, its contents wait `delay` (so the moment
// behind them is seen first: the fall, the dance), then fade in and grow to their size over
// `duration`. Only the look changes: the panel is active, in its state, from the first frame;
// while its contents wait unseen they take no taps either. A panel may arrive with a sound,
// played as its contents begin to show.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace platform {
class Graphic;
}

class PanelIntro : public platform::Component {
public:
    float delay = 0;          // [Units: s] [Limits: >= 0] before the contents show
    float duration = 0.3f;    // [Units: s] [Limits: > 0] of the fade and the growth
    float startScale = 0.85f; // [Limits: 0..1] the contents' size as they start to show
    std::string sound;        // the clip of its arrival; none when empty

    void Fields(platform::FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the entrance is over and the panel shows as it was made.
    bool settled() const { return entered_.empty(); }

private:
    struct Entering {
        platform::Ref<platform::Graphic> graphic;
        platform::Color color;
        bool raycastTarget;
    };

    platform::Routine Enter();
    void Show(float shown, bool takesTaps);
    void Settle();

    std::vector<Entering> entered_;
    platform::Vector3 scale_{1, 1, 1};
};

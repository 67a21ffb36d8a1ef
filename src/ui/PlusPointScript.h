#pragma once
// Short texts (a gained amount, say) that rise from a point of the 3D scene up the screen and
// fade out. The children of this object are the text slots, used in turn; between uses a slot
// is parked where the first slot stood at start.
#include <string>

#include "flow/Singleton.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

class PlusPointScript : public Singleton<PlusPointScript> {
public:
    void Start() override;

    // Shows `st` rising from the screen point of the world point `pos`; returns at once.
    // Several texts may be in flight, each in its own slot.
    void PlayRiseString(const platform::Vector3& pos, const std::string& st);
    // The rise itself: 40 frames, the last 20 fading, then the slot is parked.
    platform::Routine PlayPlusString(platform::Vector3 worldPos, std::string st);

    int textCount = 0;                  // the slots (children), counted at start
    int counter = 0;                    // the slot the next text takes
    platform::Vector2 tempStart{0, 0};  // screen x, y of the first slot at start: the parking place
};

#pragma once
// A place on the runner's body where one enemy can hang. The runner hands out the free one
// nearest to an enemy; the enemy itself claims it (isUse) when it climbs on and frees it when
// it lets go or dies, so the runner only ever reads the flag.
#include "platform/core/component.h"

class HangPoint : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;

    bool isUse = false;  // an enemy is climbing onto or hanging on this point
};

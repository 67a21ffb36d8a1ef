#pragma once
// Shows the diamonds earned in the level, once, when its panel first appears.
#include "platform/core/component.h"
#include "platform/ui/text.h"

class EarnedDiamondText : public platform::Component {
public:
    void Start() override;

    platform::Ref<platform::Text> txt;
};

#pragma once
// Shows the level number after a text set in the scene ("Level 3").
#include <string>

#include "platform/core/component.h"

class LevelText : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;

    std::string beforeString;
};

#pragma once
// Keeps the finish tiles' labels ("x1" ... "x10") in the middle of the view: each slides
// across its tile to the camera's x, as far as the tile reaches, so a runner who crosses the
// flag off centre never has the camera stop with a label cut by the screen's edge. The
// labels are drawn only; nothing plays by where they are.
#include <vector>

#include "platform/core/component.h"

namespace platform {
class TextMesh;
}

class TileLabels : public platform::Component {
public:
    float reach = 8;  // [Units: world units] the farthest a label goes from its tile's middle

    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void LateUpdate() override;

private:
    struct Label {
        platform::Ref<platform::TextMesh> text;
        float middle = 0;  // [Units: world units] the tile's x, where the label began
    };
    std::vector<Label> labels_;
};

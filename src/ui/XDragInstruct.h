#pragma once
// A drag hint: the element swings between two anchored x positions, one step per frame.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class RectTransform;
}

class XDragInstruct : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    float left = 0;   // [Units: parent space] anchored x at one end of the swing
    float right = 0;  // [Units: parent space] anchored x at the other end
    int counter = 0;  // [Units: degrees] never wrapped; advances 3 per frame
    platform::Ref<platform::RectTransform> rt;  // the rectangle on this object, taken at start
};

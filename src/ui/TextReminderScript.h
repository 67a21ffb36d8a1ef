#pragma once
// A hint text that fades in and out in its own colour, one step per frame.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Text;
}

class TextReminderScript : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    int angleSpeed = 5;    // [Units: degrees/frame]
    int angleCounter = 0;  // [Units: degrees] never wrapped
    platform::Ref<platform::Text> myText;  // the label on this object, taken at start
    platform::Color varCol;                // the label's colour at start, with the current alpha
};

#pragma once
// A finger hint tracing a figure of eight about where it was placed: the vertical swing runs
// at twice the horizontal one. One step per frame. The figure's centre is where the layout puts
// the hint's rectangle, every frame, so it stays in its place when the screen's size in pixels
// changes (a page's render scale, a turned phone).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class RectTransform;
}

class FingerPath : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    platform::Ref<platform::RectTransform> rt;  // the rectangle on this object, taken at start
    float xLength = 0;   // [Units: pixels] reach either side of the start point
    float yLength = 0;   // [Units: pixels] reach above and below it
    int angleSpeed = 5;  // [Units: degrees/frame] of the horizontal swing
    int angleCos = 0;    // [Units: degrees] never wrapped
    int angleSin = 0;    // [Units: degrees] never wrapped
    // The rectangle's place at start in its parent's layout [Units: parent space]; without a
    // rectangle, its screen x and y [Units: screen pixels].
    platform::Vector2 startPos{0, 0};

private:
    platform::Vector2 Centre();
};

#pragma once
// The bar from the start to the finish line; it fills with the square of the distance covered.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"

class ProgressBar : public platform::Component {
public:
    void Fields(platform::FieldVisitor& f) override;
    void Start() override;
    void Update() override;

    platform::Ref<platform::Image> fillImage;
    platform::Ref<platform::Transform> PC;
    platform::Ref<platform::Transform> FinishLine;
    platform::Vector3 endPos{0};
    float fullDist = 0;  // [Units: world units^2]

private:
    float GetDist() const;
};

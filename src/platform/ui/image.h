#pragma once
// A picture on the canvas: a sprite by name tinted by the colour, or a plain coloured
// rectangle without one. A filled image shows only a part of itself, for bars and timers.
#include <string>

#include "platform/core/fields.h"
#include "platform/ui/graphic.h"

namespace platform {

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    // How a filled image grows as fillAmount goes from 0 to 1: along x, along y, or sweeping
    // round its centre through a quarter, half or whole turn.
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    // The sprite's name in the content's UI pictures; empty for a plain rectangle.
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 left (Radial90: bottom-left), 2 top, 3 right. [Limits: 0..3]
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    // Whether a radial fill sweeps clockwise.
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    // The part shown by a filled image. [Limits: 0..1; values outside are clamped, NaN gives 0]
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    void Fields(FieldVisitor& f) override;
    void Awake() override;

private:
    std::string sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1;
};

template <>
struct EnumNames<Image::Type> {
    static constexpr const char* names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};

template <>
struct EnumNames<Image::FillMethod> {
    static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};

}  // namespace platform

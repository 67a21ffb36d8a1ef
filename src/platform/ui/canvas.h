#pragma once
// The root of a user-interface tree, drawn over the whole screen. A canvas places its own
// object at the world origin, unrotated, scaled by its scale factor, so that under it a world
// position is a screen position in pixels (origin bottom-left): game code can treat any
// element's transform()->position() as a screen point, and put an element at a screen point.
//
// The canvas's rectangle, in which its children are laid out, is the screen's safe area (the
// whole screen less the engine's safe-area insets: a notch, a home bar) divided by the scale
// factor. With a reference resolution the scale factor follows that area, so a layout made for
// one phone keeps its proportions on another; without one, a canvas unit is a pixel.
//
// Canvases belong at the root of the scene (any parent's pose is overridden). A canvas below
// another canvas is an error and is treated as part of the outer one.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class Canvas final : public Component {
public:
    // Back to front among canvases: a higher order draws above and is hit first; equal orders
    // follow the scene's order (a later root above an earlier one).
    int sortingOrder() const { return sortingOrder_; }

    // The screen the layout was made for; (0, 0) for none, so that one canvas unit is one pixel.
    // [Units: pixels]
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 resolution);
    // With a reference resolution, how the scale follows the screen:
    //   MatchWidthOrHeight  by matchWidthOrHeight: 0 the width, 1 the height, between them a
    //                       blend of the two (in log scale);
    //   Expand              the largest scale at which the whole reference screen still fits,
    //                       i.e. by the side that is shorter in proportion: a portrait layout
    //                       keeps its phone size on a landscape or tablet screen, and the canvas
    //                       grows in the other direction, so nothing laid out for the reference
    //                       can overlap or leave the screen.
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode);
    // [Limits: 0..1]
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float match);
    // Screen pixels per canvas unit. [Limits: > 0]
    float scaleFactor() const;

    // The canvas's rectangle in its own (canvas unit) space: the safe area / scale factor, from
    // the bottom-left inset; (0, 0) to screen size / scale factor with no insets.
    Rect rect() const;
    // Whether this canvas roots a UI tree, i.e. there is no canvas above it.
    bool isRootCanvas() const;

    // The enabled root canvases on active objects of the current scene, back to front.
    static std::vector<Canvas*> RootCanvases();

    void Fields(FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Follows a change of the screen size: the canvas is re-scaled and its tree laid out anew.
    void LateUpdate() override;

private:
    void RejectBadSettings();
    // Puts the canvas object on the screen and lays out every element below it, active or not.
    void PlaceOnScreen();

    int sortingOrder_ = 0;
    Vector2 referenceResolution_{0, 0};
    float matchWidthOrHeight_ = 0;
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    // What the last layout was made for, to notice a change of screen.
    Vector2 laidOutScreen_{0, 0};
    Vector4 laidOutInsets_{0, 0, 0, 0};
    float laidOutScale_ = 0;
};

template <>
struct EnumNames<Canvas::ScreenMatchMode> {
    static constexpr const char* names[] = {"MatchWidthOrHeight", "Expand"};
};

}  // namespace platform

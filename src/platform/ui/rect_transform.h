#pragma once
// The layout of a user-interface element: a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, a size delta and an anchored position.
//
// Elements live under a Canvas (canvas.h), on which a point's world position is its screen
// position in pixels (origin bottom-left). The element's object Transform holds the pivot's
// position, so `transform()->position()` of an element is the screen point of its pivot, and
// game code may move an element either way:
//   - through the Transform (SetPosition / SetLocalPosition): the anchored position follows;
//   - through SetAnchoredPosition: the Transform follows at once.
// When the parent's rectangle changes (a new screen size, a resized or re-pivoted parent) the
// element keeps its anchored position and its Transform moves with the anchors. Changes made
// through this class are applied to the element and its subtree at once; a new screen size is
// picked up by the canvas once per frame (Canvas::LateUpdate), or by any read of this class.
//
// Parent space units are the parent's local units: canvas units under a canvas (screen pixels
// divided by the canvas's scale factor).
#include <array>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ray.h"

namespace platform {

// An axis-aligned rectangle: the corner with the smallest coordinates and the size.
struct Rect {
    float x = 0, y = 0;
    float width = 0, height = 0;

    Rect() = default;
    Rect(float left, float bottom, float w, float h) : x(left), y(bottom), width(w), height(h) {}

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The point at a fraction of the rectangle: (0, 0) its min corner, (1, 1) its max corner.
    Vector2 PointAt(Vector2 fraction) const { return min() + size() * fraction; }
    // Half-open on the max edges, so a point on an edge shared by two rectangles lies in one.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform final : public Component {
public:
    // Where the rectangle's corners sit on the parent's rectangle, as fractions of it:
    // (0, 0) the parent's bottom-left corner, (1, 1) its top-right. With min == max the element
    // keeps its size; with min < max it stretches with the parent. [Limits: 0..1 usually]
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    // The point of the rectangle that the Transform's position stands for, as a fraction of
    // the rectangle; (0.5, 0.5) its centre.
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot);
    // The size minus the part the anchors span: with equal anchors it is the size.
    // [Units: parent space]
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 sizeDelta);
    // The pivot's offset from the anchors' reference point (the anchor rectangle's point at
    // the pivot's fraction). [Units: parent space]
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // The rectangle in the element's own space, relative to its pivot: min = -pivot * size.
    Rect rect() const;
    // The four corners on the screen in pixels (world space), counter-clockwise from the
    // bottom-left: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The smallest screen rectangle (pixels) around the element.
    Rect screenRect() const;
    // Whether a screen point (pixels) lies on the element's rectangle, rotation and scale included.
    bool ContainsScreenPoint(Vector2 pixels) const;
    // Where a ray meets the plane of the rectangle (through its pivot, facing along the
    // element's -z); false when it runs parallel to it or meets it behind its origin.
    bool RaycastPlane(const Ray& ray, Vector3& worldPoint) const;

    // Brings the Transform and the layout values into step, this element only: adopts a move
    // made through the Transform, follows a changed parent rectangle. Reads call it themselves.
    void Settle() const;
    // Settle for this element and every element below it, active or not.
    void SettleTree() const;

    void Fields(FieldVisitor& f) override;
    void Awake() override;

private:
    Vector2 AnchorReference() const;
    void Place(Vector2 anchorReference) const;
    void ApplyChange() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    // Layout state, kept in step with the Transform by Settle(); mutable because reads settle.
    mutable Vector2 anchoredPosition_{0, 0};
    mutable bool placed_ = false;              // the Transform has been placed once
    mutable Vector3 placedLocalPosition_{0};   // the local position this class last saw or wrote
    mutable Vector2 placedAnchorReference_{0}; // the anchor reference that position was measured from
};

// The rectangle that an object's children are laid out in, in the object's local space: a
// canvas's rectangle, an element's rect(), or the whole screen for an object outside any UI.
Rect ChildLayoutRect(const GameObject& parent);

// Settles every element below `object` (not the object itself), active or not.
void SettleElementsBelow(const GameObject& object);

}  // namespace platform

/*
 * Computes element rectangles from anchors and keeps each object's Transform in step with them.
 * Rectangles are not stored: rect() asks the parent's layout rectangle, which may ask its own
 * parent, up to a canvas or the screen. Place writes the Transform and records what it wrote;
 * Settle compares that record with the present state to tell a move made through the Transform
 * from a shift of the anchors. Setters therefore settle first, then change a value, then place.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas.h"

namespace platform {

REGISTER_COMPONENT(RectTransform);

namespace {

Rect ScreenRect() {
    const Vector2 size = Engine::Current().screenSize();
    return {0, 0, size.x, size.y};
}

Rect ParentLayoutRect(const Transform& child) {
    const Transform* parent = child.parent();
    return parent ? ChildLayoutRect(*parent->gameObject()) : ScreenRect();
}

// Whether a root canvas places this object, so the layout must leave its Transform alone.
bool PlacedByCanvas(const GameObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas();
}

}  // namespace

// A plain object has nothing to settle but may hold elements further down, so the walk passes
// through it. At an element SettleTree takes over and continues below.
void SettleElementsBelow(const GameObject& object) {
    for (const Transform* child : object.transform()->children()) {
        if (const RectTransform* element = child->gameObject()->GetComponent<RectTransform>()) {
            element->SettleTree();
        } else {
            SettleElementsBelow(*child->gameObject());
        }
    }
}

Rect ChildLayoutRect(const GameObject& parent) {
    // Tested before the RectTransform, so on a root canvas that has both components the canvas's
    // rectangle counts.
    if (PlacedByCanvas(parent)) return parent.GetComponent<Canvas>()->rect();
    if (const RectTransform* element = parent.GetComponent<RectTransform>()) return element->rect();
    // A plain object inside a canvas passes the canvas's rectangle down.
    if (const Canvas* canvas = parent.GetComponentInParent<Canvas>()) return canvas->rect();
    return ScreenRect();
}

// ---- layout values ----

void RectTransform::SetAnchorMin(Vector2 anchor) { SetAnchors(anchor, anchorMax_); }
void RectTransform::SetAnchorMax(Vector2 anchor) { SetAnchors(anchorMin_, anchor); }

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Adopts a pending move made through the Transform while the old anchors still hold; without
    // this, the placing below would overwrite it.
    Settle();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyChange();
}

void RectTransform::SetPivot(Vector2 pivot) {
    Settle();
    pivot_ = pivot;
    ApplyChange();
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    Settle();
    sizeDelta_ = sizeDelta;
    ApplyChange();
}

Vector2 RectTransform::anchoredPosition() const {
    Settle();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Settle();
    anchoredPosition_ = position;
    // Elements below need no settling: their local positions depend on this rectangle's size and
    // pivot, not on where it sits.
    Place(AnchorReference());
}

// ---- geometry ----

Rect RectTransform::rect() const {
    if (PlacedByCanvas(*gameObject())) return GetComponent<Canvas>()->rect();
    const Rect parent = ParentLayoutRect(*transform());
    // With a 400 by 200 parent, anchors (0, 0) to (1, 0.5) and a size delta of (-20, 10), the size
    // is 380 by 110; a pivot of (0.5, 0) then puts the min corner at (-190, 0).
    const Vector2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    const Vector2 min = -pivot_ * size;
    return {min.x, min.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Settle();
    const Rect r = rect();
    const Transform& t = *transform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::screenRect() const {
    const auto corners = GetWorldCorners();
    Vector2 min(corners[0]), max(corners[0]);
    for (const Vector3& corner : corners) {
        min = glm::min(min, Vector2(corner));
        max = glm::max(max, Vector2(corner));
    }
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 pixels) const {
    Settle();
    const Transform& t = *transform();
    // The screen is the canvas's plane: take the point at the element's own depth.
    const Vector3 local = t.InverseTransformPoint({pixels.x, pixels.y, t.position().z});
    return rect().Contains(Vector2(local));
}

bool RectTransform::RaycastPlane(const Ray& ray, Vector3& worldPoint) const {
    Settle();
    const Plane plane(transform()->rotation() * -axis::kForward, transform()->position());
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// ---- keeping the Transform in step ----

Vector2 RectTransform::AnchorReference() const {
    const Rect parent = ParentLayoutRect(*transform());
    const Vector2 min = parent.PointAt(anchorMin_);
    const Vector2 max = parent.PointAt(anchorMax_);
    // For a parent from (0, 0) to (400, 200), anchors (0, 0) to (1, 1) and a centred pivot give
    // (200, 100). With equal anchors the pivot drops out.
    return min + (max - min) * pivot_;
}

void RectTransform::Place(Vector2 anchorReference) const {
    if (PlacedByCanvas(*gameObject())) return;
    Transform& t = *transform();
    const Vector3 local = t.localPosition();
    // The layout owns x and y only; the depth set on the Transform is kept.
    const Vector3 target(anchorReference + anchoredPosition_, local.z);
    if (target != local) t.SetLocalPosition(target);
    placedLocalPosition_ = target;
    placedAnchorReference_ = anchorReference;
    placed_ = true;
}

void RectTransform::Settle() const {
    if (PlacedByCanvas(*gameObject())) return;
    const Vector2 reference = AnchorReference();
    // On the first placement the anchored position wins, and the Transform's earlier x and y are
    // overwritten.
    if (!placed_) {
        Place(reference);
        return;
    }
    const Vector3 local = transform()->localPosition();
    // Tested before the anchors, so a move wins when both changed. With the reference at (200,
    // 100), a move to (230, 90) gives an anchored position of (30, -10); if the reference later
    // becomes (300, 100), the element goes to (330, 90).
    if (local != placedLocalPosition_) {
        // Moved through the Transform: that position is now the layout's.
        anchoredPosition_ = Vector2(local) - reference;
        placedLocalPosition_ = local;
        placedAnchorReference_ = reference;
        return;
    }
    if (reference != placedAnchorReference_) Place(reference);
}

void RectTransform::SettleTree() const {
    Settle();
    SettleElementsBelow(*gameObject());
}

void RectTransform::ApplyChange() const {
    Place(AnchorReference());
    SettleElementsBelow(*gameObject());
}

// An element not yet placed must not settle here: it would be marked as placed with its old
// values, and a newly read anchored position might then never reach the Transform.
void RectTransform::Fields(FieldVisitor& f) {
    // A clone copies the anchored position: bring it up to date with moves made through the Transform.
    if (placed_) Settle();
    f("anchorMin", anchorMin_);
    f("anchorMax", anchorMax_);
    f("pivot", pivot_);
    f("sizeDelta", sizeDelta_);
    f("anchoredPosition", anchoredPosition_);
}

void RectTransform::Awake() { Settle(); }

}  // namespace platform

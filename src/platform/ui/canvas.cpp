/*
 * Scales a root canvas so that its units map to screen pixels, and lists the root canvases in
 * sorted order. Awake and the setters here end in PlaceOnScreen, which takes the scale from the
 * safe area and the reference resolution, sets the transform and settles the elements below. It
 * records the screen size, insets and scale it used; LateUpdate compares them with the current
 * ones and places the canvas again when they differ. OnEnable and OnDisable maintain the shared
 * list that RootCanvases filters and sorts.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {

REGISTER_COMPONENT(Canvas);

namespace {

// Enabled canvases; the hit test runs on every press and must not scan the whole scene.
std::vector<Ref<Canvas>>& EnabledCanvases() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

// Drops dead references along with the given canvas, so destroyed ones do not pile up.
void Forget(const Canvas* canvas) {
    auto& canvases = EnabledCanvases();
    canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                  [canvas](const Ref<Canvas>& c) { return !c || c.get() == canvas; }),
                   canvases.end());
}

// Sibling indices from the scene root down: comparing two of them orders objects as the
// scene lists them, parents before children.
std::vector<int> HierarchyOrder(const GameObject& object) {
    std::vector<int> order;
    const Transform* t = object.transform();
    // Collected from the object upward, then reversed: child 3 of child 0 of root 2 gives {2, 0,
    // 3}. Its parent's {2, 0} is a prefix of that, so it compares less.
    for (; t->parent(); t = t->parent()) order.push_back(t->GetSiblingIndex());
    order.push_back(t->gameObject()->RootIndex());
    std::reverse(order.begin(), order.end());
    return order;
}

// The screen less its safe-area insets, in pixels from the bottom-left. Insets that would
// leave nothing are ignored: a layout squeezed to nothing helps no one.
Rect SafeArea() {
    const Vector2 screen = Engine::Current().screenSize();
    const Vector4 inset = glm::max(Engine::Current().safeAreaInsets(), Vector4(0));
    // The insets x, y, z and w are left, top, right and bottom, so the area starts at (x, w).
    const Rect area(inset.x, inset.w, screen.x - inset.x - inset.z, screen.y - inset.y - inset.w);
    // The limit is half the screen on either axis: at a width of 1000, insets of 300 on both sides
    // leave 400, under 500, so all insets are dropped.
    if (area.width < screen.x * 0.5f || area.height < screen.y * 0.5f) return {0, 0, screen.x, screen.y};
    return area;
}

const Canvas* OutermostCanvas(const Canvas& canvas) {
    const Canvas* outermost = &canvas;
    for (const Transform* t = canvas.transform()->parent(); t; t = t->parent()) {
        if (const Canvas* above = t->gameObject()->GetComponent<Canvas>()) outermost = above;
    }
    return outermost;
}

}  // namespace

void Canvas::SetReferenceResolution(Vector2 resolution) {
    referenceResolution_ = resolution;
    RejectBadSettings();
    PlaceOnScreen();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    matchWidthOrHeight_ = match;
    RejectBadSettings();
    PlaceOnScreen();
}

void Canvas::SetScreenMatchMode(ScreenMatchMode mode) {
    screenMatchMode_ = mode;
    PlaceOnScreen();
}

float Canvas::scaleFactor() const {
    if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0) return 1;
    const Rect area = SafeArea();
    if (area.width <= 0 || area.height <= 0) return 1;
    // Blending logarithms lets doubling and halving cancel out: an area of 2160x960 against a
    // reference of 1080x1920 gives 1 and -1, which a match of 0.5 blends to 0, a scale of 1.
    // Expand takes the smaller, -1, a scale of 0.5.
    const float byWidth = std::log2(area.width / referenceResolution_.x);
    const float byHeight = std::log2(area.height / referenceResolution_.y);
    if (screenMatchMode_ == ScreenMatchMode::Expand) return std::exp2(std::min(byWidth, byHeight));
    return std::exp2(byWidth + (byHeight - byWidth) * matchWidthOrHeight_);
}

Rect Canvas::rect() const {
    if (!isRootCanvas()) return OutermostCanvas(*this)->rect();
    const float scale = scaleFactor();
    const Rect area = SafeArea();
    return {area.x / scale, area.y / scale, area.width / scale, area.height / scale};
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform()->parent();
    return !parent || !parent->gameObject()->GetComponentInParent<Canvas>();
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<std::pair<std::vector<int>, Canvas*>> found;
    for (const Ref<Canvas>& entry : EnabledCanvases()) {
        Canvas* canvas = entry.get();
        if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        if (!Engine::HasCurrent() || canvas->gameObject()->scene() != &Engine::Current().scene()) continue;
        found.emplace_back(HierarchyOrder(*canvas->gameObject()), canvas);
    }
    // Canvases at {2} and {1} with order 0 and one at {0} with order 5 come out as {1}, {2}, {0}:
    // hierarchy only breaks ties.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder() != b.second->sortingOrder()) {
            return a.second->sortingOrder() < b.second->sortingOrder();
        }
        return a.first < b.first;
    });
    std::vector<Canvas*> canvases;
    for (const auto& [order, canvas] : found) canvases.push_back(canvas);
    return canvases;
}

void Canvas::RejectBadSettings() {
    // The negated range also rejects NaN, which fails both comparisons.
    if (!(matchWidthOrHeight_ >= 0 && matchWidthOrHeight_ <= 1)) {
        Log::Error(Concat(gameObject()->Path(), ": Canvas matchWidthOrHeight ", matchWidthOrHeight_,
                          " is outside 0..1; using 0 (match the width)"));
        matchWidthOrHeight_ = 0;
    }
    const bool none = referenceResolution_.x == 0 && referenceResolution_.y == 0;
    if (!none && !(referenceResolution_.x > 0 && referenceResolution_.y > 0)) {
        Log::Error(Concat(gameObject()->Path(), ": Canvas referenceResolution [", referenceResolution_.x, ", ",
                          referenceResolution_.y, "] must be positive, or [0, 0] for none; using none"));
        referenceResolution_ = {0, 0};
    }
}

void Canvas::PlaceOnScreen() {
    if (!isRootCanvas()) return;
    const float scale = scaleFactor();
    Transform& t = *transform();
    t.SetPositionAndRotation(Vector3(0), IdentityRotation());
    t.SetLocalScale(Vector3(scale));
    laidOutScreen_ = Engine::Current().screenSize();
    laidOutInsets_ = Engine::Current().safeAreaInsets();
    laidOutScale_ = scale;
    SettleElementsBelow(*gameObject());
}

void Canvas::Fields(FieldVisitor& f) {
    f("sortingOrder", sortingOrder_);
    f("referenceResolution", referenceResolution_);
    f("matchWidthOrHeight", matchWidthOrHeight_);
    f("screenMatchMode", screenMatchMode_);
}

void Canvas::Awake() {
    // Fields passes values on unchecked, so they are checked here before the scale is computed
    // from them.
    RejectBadSettings();
    if (!isRootCanvas()) {
        Log::Error(Concat(gameObject()->Path(), ": a Canvas below the canvas '", OutermostCanvas(*this)->gameObject()->Path(),
                          "' is laid out and hit as part of it"));
    }
    PlaceOnScreen();
}

void Canvas::OnEnable() {
    // Forgetting first keeps the canvas from being listed twice.
    Forget(this);
    EnabledCanvases().emplace_back(this);
}

void Canvas::OnDisable() { Forget(this); }

void Canvas::LateUpdate() {
    const Engine& engine = Engine::Current();
    // Comparing the scale too catches settings changed without a setter.
    if (engine.screenSize() != laidOutScreen_ || engine.safeAreaInsets() != laidOutInsets_ ||
        scaleFactor() != laidOutScale_) {
        PlaceOnScreen();
    }
}

}  // namespace platform

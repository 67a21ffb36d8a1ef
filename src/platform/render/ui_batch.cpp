/*
 * Turns the canvases' pictures and texts into one list of coloured, textured triangles in screen
 * pixels. Build walks the objects below the root canvases depth first; AddImage and AddText
 * describe what they find as a frame, a polygon in fractions of that frame and a paint, and Fan
 * writes the triangles. The first number of a vertex's shape tells its kind: 0 plain, 1 rounded, 2
 * icon, 3 glyph. out_ points at the caller's list just while Build runs, so the adding methods
 * have to be reached through it.
 */
#include "platform/render/ui_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/sprites.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPressedShade = 0.82f;  // a held button darkens, so the press is felt
constexpr float kOutlineGrow = 0.14f;   // about a twentieth of the letter height

// An element's rectangle on the screen: a corner and its two edges, so turned and scaled
// elements draw as they are hit.
struct Frame {
    Vector2 origin, alongX, alongY;
    float width = 0, height = 0;  // [Units: pixels]
    Vector2 At(Vector2 fraction) const { return origin + alongX * fraction.x + alongY * fraction.y; }
};

Frame FrameOf(const RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    Frame frame;
    frame.origin = Vector2(corners[0]);
    frame.alongX = Vector2(corners[3]) - frame.origin;
    frame.alongY = Vector2(corners[1]) - frame.origin;
    // Lengths of the edges, not of a box around them, so turning an element leaves its width and
    // height as they were.
    frame.width = glm::length(frame.alongX);
    frame.height = glm::length(frame.alongY);
    return frame;
}

// How a point of the element (as a fraction of it) is textured.
struct Paint {
    Color color;
    Vector4 shape{0, 0, 0, 0};
    // uv = uvBase + fraction * uvScale
    Vector2 uvBase{0, 0}, uvScale{0, 0};
};

// The texture position follows from the fraction, so a partly filled element shows the matching
// part of its picture, not the whole picture squeezed.
void Emit(std::vector<UiVertex>& out, const Frame& frame, const Paint& paint, Vector2 fraction) {
    out.push_back({frame.At(fraction), paint.uvBase + fraction * paint.uvScale, paint.color, paint.shape});
}

// Cuts a polygon of n corners into n - 2 triangles that share its first corner. The whole polygon
// must be visible from that corner: a radial fill past a half turn is not convex, but it starts at
// its centre and so still works.
void Fan(std::vector<UiVertex>& out, const Frame& frame, const Paint& paint, const std::vector<Vector2>& polygon) {
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        Emit(out, frame, paint, polygon[0]);
        Emit(out, frame, paint, polygon[i]);
        Emit(out, frame, paint, polygon[i + 1]);
    }
}

std::vector<Vector2> RectPolygon(Vector2 min, Vector2 max) { return {min, {min.x, max.y}, max, {max.x, min.y}}; }

// Where a ray from a point inside the unit square leaves it.
Vector2 ExitPoint(Vector2 from, float angle) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    float t = 1e9f;
    for (int axis = 0; axis < 2; ++axis) {
        // A ray almost parallel to an axis never usefully meets that axis's sides. From (0, 0) at
        // 90 degrees, rounding can make the cosine a tiny negative number; without the skip t
        // would become 0 and the point would collapse onto the start.
        if (std::abs(d[axis]) < 1e-6f) continue;
        t = std::min(t, ((d[axis] > 0 ? 1.0f : 0.0f) - from[axis]) / d[axis]);
    }
    return from + d * std::max(t, 0.0f);
}

// The start is where a clockwise fill begins; angles grow counter-clockwise from the x axis.
struct Sweep {
    Vector2 centre;
    float start;  // [Units: radians]
    float total;  // the full turn of this method [Units: radians]
};

Sweep SweepOf(Image::FillMethod method, int origin) {
    const float h = kPi / 2;
    switch (method) {
        case Image::FillMethod::Radial90: {
            const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // Origin 0 pivots on the bottom-left corner and sweeps from 90 down to 0 degrees; each
            // next origin is the next corner clockwise and starts 90 degrees lower.
            return {corners[origin], h - h * static_cast<float>(origin), h};
        }
        case Image::FillMethod::Radial180: {
            const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            return {edges[origin], 2 * h - h * static_cast<float>(origin), 2 * h};
        }
        default: {
            // Bottom, left, top, right: the same order of origins as the half-turn edges above.
            const float starts[4] = {-h, 2 * h, h, 0};
            return {{0.5f, 0.5f}, starts[origin], 4 * h};
        }
    }
}

// The part of the unit square swept by a radial fill: a fan from the centre, with the square's
// corners inside the sweep added so the edges stay straight.
std::vector<Vector2> RadialPolygon(const Image& image) {
    const Sweep sweep = SweepOf(image.fillMethod(), std::clamp(image.fillOrigin(), 0, 3));
    const float direction = image.fillClockwise() ? -1.0f : 1.0f;
    // Both directions cover the same region, so a counter-clockwise fill begins where the
    // clockwise one ends.
    const float start = image.fillClockwise() ? sweep.start : sweep.start - sweep.total;
    const float span = sweep.total * image.fillAmount();
    // Angles are measured from the start in the fill's direction. A quarter of a full turn,
    // clockwise from the top, has span 90 degrees; the corner (1, 1) lies at 45 and is added,
    // giving (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
    std::vector<float> angles = {0, span};
    for (const Vector2 corner : {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}) {
        const Vector2 d = corner - sweep.centre;
        // In a quarter-turn fill the centre is itself a corner and has no direction from itself.
        if (glm::dot(d, d) < 1e-8f) continue;
        float along = (std::atan2(d.y, d.x) - start) * direction;
        // fmod keeps the sign of its input, so a full turn is added and the remainder taken again:
        // -45 degrees becomes 315.
        along = std::fmod(std::fmod(along, 2 * kPi) + 2 * kPi, 2 * kPi);
        if (along > 0 && along < span) angles.push_back(along);
    }
    // The corners were found in a fixed order; the fan needs them in sweep order or its triangles
    // would overlap.
    std::sort(angles.begin(), angles.end());
    std::vector<Vector2> polygon = {sweep.centre};
    for (const float along : angles) polygon.push_back(ExitPoint(sweep.centre, start + along * direction));
    return polygon;
}

bool IsLinearFill(const Image& image) {
    return image.fillMethod() == Image::FillMethod::Horizontal || image.fillMethod() == Image::FillMethod::Vertical;
}

// The filled part of a horizontal or vertical fill, as fractions of the element.
void LinearFillRegion(const Image& image, Vector2& min, Vector2& max) {
    min = {0, 0};
    max = {1, 1};
    const float f = image.fillAmount();
    const int axis = image.fillMethod() == Image::FillMethod::Horizontal ? 0 : 1;
    if (image.fillOrigin() == 0) {
        max[axis] = f;
    } else {
        // Fills from the far end: an amount of 0.3 leaves 0.7 to 1.
        min[axis] = 1 - f;
    }
}

Color Shade(const Color& color, float k) { return {color.r * k, color.g * k, color.b * k, color.a}; }

// Looks for the button on the image's own object, so pictures on its children keep their colour
// while it is held.
bool IsPressed(const Image& image) {
    const EventSystem* events = EventSystem::current();
    const Button* button = image.GetComponent<Button>();
    return events && button && button->interactable() && events->pressedButton() == button;
}

float Luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

}  // namespace

void UiBatchBuilder::Build(std::vector<UiVertex>& out) {
    out_ = &out;
    for (const Canvas* canvas : Canvas::RootCanvases()) Visit(*canvas->gameObject());
    out_ = nullptr;
}

void UiBatchBuilder::Visit(const GameObject& object) {
    // Leaves out the whole subtree, whereas a disabled component below leaves out just itself and
    // the children are still visited.
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(component.get())) AddImage(*image);
        if (const auto* text = dynamic_cast<const Text*>(component.get())) AddText(*text);
    }
    // Children come after their parent's own vertices. No depth is written here, so the order in
    // the list is what places them.
    for (const Transform* child : object.transform()->children()) Visit(*child->gameObject());
}

const Sprite* UiBatchBuilder::SpriteOf(const Image& image) {
    const SpriteAtlas& atlas = SpriteAtlas::Shared();
    if (const Sprite* sprite = atlas.Find(image.sprite())) return sprite;
    const std::string key = image.gameObject()->Path() + "|" + image.sprite();
    // The key joins path and name, so a wrong name is logged once per object while the set keeps
    // it, not on each build.
    if (reported_.insert(key).second) {
        Log::Error(Concat(image.gameObject()->Path(), ": Image sprite '", image.sprite(), "' is not one of: ", atlas.NameList(),
                          "; drawing a plain rectangle"));
    }
    return atlas.Find("");
}

void UiBatchBuilder::AddImage(const Image& image) {
    const RectTransform* rect = image.rectTransform();
    if (!rect || image.color().a <= 0) return;
    const Frame frame = FrameOf(*rect);
    if (frame.width <= 0 || frame.height <= 0) return;
    const bool filled = image.type() == Image::Type::Filled;
    if (filled && image.fillAmount() <= 0) return;
    // Looked up after the early returns, so an image with nothing to draw reports no wrong name.
    const Sprite& sprite = *SpriteOf(image);
    const Color color = IsPressed(image) ? Shade(image.color(), kPressedShade) : image.color();

    Vector2 min(0, 0), max(1, 1);
    if (filled && IsLinearFill(image)) LinearFillRegion(image, min, max);
    const std::vector<Vector2> polygon = filled && !IsLinearFill(image) ? RadialPolygon(image) : RectPolygon(min, max);

    switch (sprite.kind) {
        case Sprite::Kind::Plain:
            Fan(*out_, frame, {color}, polygon);
            break;
        case Sprite::Kind::Rounded: {
            // A linear fill shrinks the rounded shape itself, so a bar keeps its round ends.
            const Vector2 shapeMin = IsLinearFill(image) ? min : Vector2(0, 0);
            const Vector2 shapeMax = IsLinearFill(image) ? max : Vector2(1, 1);
            const Vector2 half = (shapeMax - shapeMin) * Vector2(frame.width, frame.height) * 0.5f;
            // Pixels per canvas unit, taken from the width and used for the corners in both
            // directions.
            const float scale = frame.width / std::max(rect->rect().width, 1e-6f);
            const float most = std::min(half.x, half.y);
            const float radius = sprite.cornerRadius < 0 ? most : std::min(most, sprite.cornerRadius * scale);
            Paint paint{color, {1, half.x, half.y, radius}};
            const Vector2 centre = (shapeMin + shapeMax) * 0.5f;
            paint.uvScale = {frame.width, frame.height};
            // Makes uv the distance in pixels from the shape's centre. A 200 by 40 bar filled to
            // half from the left has half sizes 50 and 20, centre (0.25, 0.5) and uvBase (-50,
            // -20), so uv runs from (-50, -20) to (50, 20) over the filled part.
            paint.uvBase = -centre * paint.uvScale;
            Fan(*out_, frame, paint, polygon);
            break;
        }
        case Sprite::Kind::Icon:
            for (const SpriteLayer& layer : sprite.layers) {
                // White and dark layers take just the alpha of the image's colour, so they fade
                // with it but do not darken while a button is held.
                Color c = layer.tint == SpriteLayer::Tint::Tinted ? color
                          : layer.tint == SpriteLayer::Tint::White ? Color(1, 1, 1, color.a)
                                                                   : Color(0, 0, 0.05f, color.a);
                c.a *= layer.alpha;
                Paint paint{c, {2, 0, 0, 0}, layer.uvMin, layer.uvMax - layer.uvMin};
                Fan(*out_, frame, paint, polygon);
            }
            break;
    }
}

ShownText LayOutShownText(const Text& text) {
    ShownText shown;
    const RectTransform* rect = text.rectTransform();
    if (!rect) return shown;
    const Frame frame = FrameOf(*rect);
    const float scale = frame.width / std::max(rect->rect().width, 1e-6f);
    shown.fontPixels = static_cast<float>(text.fontSize()) * scale;
    FontAtlas& font = FontAtlas::Shared();
    const HorizontalAlign align = HorizontalAlignOf(text.alignment());
    if (text.shrinkToFit() && frame.width > 0) {
        // Widths grow with the size, so the widest line at one em says how big it may be; a
        // hair under the exact fit keeps rounding from wrapping it after all.
        const float widestEms = font.Layout(text.text(), text.fontStyle(), 1, 0, align).size.x;
        const float fitting = widestEms > 0 ? frame.width / widestEms * 0.999f : shown.fontPixels;
        const float smallest = static_cast<float>(text.minFontSize()) * scale;
        shown.fontPixels = std::max(smallest, std::min(shown.fontPixels, fitting));
    }
    shown.block = font.Layout(text.text(), text.fontStyle(), shown.fontPixels, frame.width, align);
    return shown;
}

void UiBatchBuilder::AddText(const Text& text) {
    const RectTransform* rect = text.rectTransform();
    if (!rect || text.text().empty() || text.color().a <= 0) return;
    const Frame frame = FrameOf(*rect);
    if (frame.width <= 0 || frame.height <= 0) return;
    const ShownText shown = LayOutShownText(text);
    const float fontPixels = shown.fontPixels;
    const TextBlock& block = shown.block;
    // Relies on TextAnchor listing its values in threes, upper row first.
    const int row = static_cast<int>(text.alignment()) / 3;
    // The height of the block's top edge above the frame's bottom; glyph positions are added to
    // it. A block 40 high in a frame of 100 gets 100, 70 or 40.
    const float top = row == 0 ? frame.height : row == 1 ? (frame.height + block.size.y) * 0.5f : block.size.y;

    auto emitGlyphs = [&](Vector2 offset, const Color& color, float softness, float grow) {
        for (const LaidOutGlyph& g : block.glyphs) {
            const Vector2 lo = (Vector2(g.min.x, top + g.min.y) + offset) / Vector2(frame.width, frame.height);
            const Vector2 hi = (Vector2(g.max.x, top + g.max.y) + offset) / Vector2(frame.width, frame.height);
            Paint paint{color, {3, softness, grow, 0}};
            // Solves uv = uvBase + fraction * uvScale for the glyph's two corners. Along one axis,
            // fractions 0.2 to 0.6 and uv 0.1 to 0.3 give scale 0.5 and base 0.
            paint.uvScale = (g.uvMax - g.uvMin) / (hi - lo);
            paint.uvBase = g.uvMin - lo * paint.uvScale;
            Fan(*out_, frame, paint, RectPolygon(lo, hi));
        }
    };
    // Light text gets a dark outline and a soft drop shadow, so it reads over any sky and on
    // the white course alike.
    if (Luminance(text.color()) > 0.5f) {
        const float a = text.color().a;
        // Shadow, outline and letters go in from back to front, each alpha multiplied by the
        // text's own so they fade together. At 50 pixels the shadow lies 1 pixel right and 3 down,
        // along the element's own axes.
        emitGlyphs({fontPixels * 0.02f, -fontPixels * 0.06f}, Color(0.06f, 0.07f, 0.14f, 0.35f * a), 0.12f, kOutlineGrow);
        emitGlyphs({0, 0}, Color(0.12f, 0.13f, 0.22f, 0.9f * a), 0, kOutlineGrow);
    }
    emitGlyphs({0, 0}, text.color(), 0, 0);
}

}  // namespace platform

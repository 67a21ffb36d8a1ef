/*
 * Defines each icon as a signed-distance function and bakes it into one single-channel atlas,
 * alongside a table of named sprites. Shape helpers combine into whole icons, Icons() lists those
 * as tinted layers, and the SpriteAtlas constructor gives each layer its own cell through Bake.
 * All of this runs once, on the first call to Shared(). After that, Find and NameList only read
 * the finished table.
 */
#include "platform/render/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {
namespace {

// Icons are drawn as signed distances in a square from -1 to 1, y up: negative inside.
using Field = std::function<float(Vector2)>;

constexpr float kPi = 3.14159265358979f;

float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half size with the rounding included: the box is shrunk by r and the distance
// then reduced by r. With half 0.2 and r 0.06, a core of 0.14 grows back to 0.2. So r must not
// exceed the smaller half side.
float Box(Vector2 p, Vector2 c, Vector2 half, float r) {
    const Vector2 q = glm::abs(p - c) - half + r;
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 pa = p - a, ba = b - a;
    // Clamping h to the segment's ends is what gives the stroke round caps. a and b must differ,
    // or this divides zero by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Signed distance to a simple polygon (either winding).
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    // d holds squared distances until the end, so only one square root is taken. The polygon needs
    // at least one vertex, and no two neighbours may coincide, as each edge is divided by its
    // squared length.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vector2 e = v[j] - v[i], w = p - v[i];
        const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // Even-odd test: the sign flips for each edge crossed on one side of p. The >= and < pair
        // makes each edge half open in y, so a vertex shared by two edges isn't counted twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Taking the min or max keeps the outline exact, but away from it the result may be smaller in
// size than the true distance.
float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

// The light and shade facets reuse corners of this outline so their edges line up with it; move a
// shared corner in all the lists. The fields read these vectors during baking, so they must be
// constructed before the first Shared() call.
const std::vector<Vector2> kDiamond = {{-0.48f, 0.62f}, {0.48f, 0.62f}, {0.92f, 0.16f}, {0, -0.82f}, {-0.92f, 0.16f}};
const std::vector<Vector2> kDiamondLight = {{-0.48f, 0.62f}, {-0.12f, 0.62f}, {-0.34f, 0.16f}, {-0.92f, 0.16f}};
const std::vector<Vector2> kDiamondShade = {{0.34f, 0.16f}, {0.92f, 0.16f}, {0, -0.82f}};

float Gear(Vector2 p) {
    float d = Circle(p, {0, 0}, 0.6f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        const Vector2 axis(std::cos(a), std::sin(a));
        // Turns p into the tooth's own frame, so one box on the x axis serves all eight angles. It
        // spans 0.5 to 0.9, starting inside the 0.6 disc so no gap shows.
        const Vector2 local(glm::dot(p, axis), glm::dot(p, Vector2(-axis.y, axis.x)));
        d = Union(d, Box(local, {0.7f, 0}, {0.2f, 0.17f}, 0.06f));
    }
    // At the centre the disc gives -0.6 and the hole -0.26; max(-0.6, 0.26) is 0.26, which is
    // outside.
    return Subtract(d, Circle(p, {0, 0}, 0.26f));
}

// Overlapping strokes merge into one silhouette: the long one tops out at 0.88, while the two
// short ones on the right reach 0.25 and 0.16, just above the palm's top at -0.08.
float Finger(Vector2 p) {
    float d = Segment(p, {-0.05f, -0.05f}, {-0.05f, 0.72f}, 0.16f);
    d = Union(d, Box(p, {0.12f, -0.42f}, {0.4f, 0.34f}, 0.22f));
    d = Union(d, Segment(p, {-0.32f, -0.3f}, {-0.58f, 0.02f}, 0.13f));
    d = Union(d, Segment(p, {0.2f, -0.1f}, {0.2f, 0.12f}, 0.13f));
    d = Union(d, Segment(p, {0.44f, -0.14f}, {0.44f, 0.04f}, 0.12f));
    return d;
}

float Vibration(Vector2 p) {
    const float phone = Subtract(Box(p, {0, 0}, {0.3f, 0.58f}, 0.12f), Box(p, {0, 0.02f}, {0.18f, 0.4f}, 0.04f));
    float d = Union(phone, Circle(p, {0, -0.49f}, 0.05f));
    for (float side : {-1.0f, 1.0f}) {
        d = Union(d, Segment(p, {side * 0.5f, -0.3f}, {side * 0.5f, 0.3f}, 0.07f));
        d = Union(d, Segment(p, {side * 0.72f, -0.17f}, {side * 0.72f, 0.17f}, 0.07f));
    }
    return d;
}

// A loudspeaker with two sound waves: the sound button.
float Speaker(Vector2 p) {
    float d = Box(p, {-0.52f, 0}, {0.16f, 0.2f}, 0.04f);
    d = Union(d, Polygon(p, {{-0.45f, 0.2f}, {-0.08f, 0.56f}, {-0.08f, -0.56f}, {-0.45f, -0.2f}}));
    for (float r : {0.36f, 0.64f}) {
        // The absolute value turns a circle into a band 0.14 wide: for r 0.36 it runs from 0.29 to
        // 0.43.
        const float ring = std::abs(Circle(p, {-0.08f, 0}, r)) - 0.07f;
        // Only the part in front of the cone, within about 50 degrees of its axis.
        d = Union(d, std::max(ring, std::abs(p.y) - 1.2f * (p.x + 0.08f)));
    }
    return d;
}

float Star(Vector2 p) {
    std::vector<Vector2> points;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = i % 2 == 0 ? 0.95f : 0.4f;
        // Outer and inner points alternate every 36 degrees from the top. The shift down centres
        // the star vertically, from 0.9 to about -0.82 rather than 0.95 to -0.77.
        points.emplace_back(std::cos(a) * r, std::sin(a) * r - 0.05f);
    }
    return Polygon(p, points);
}

struct IconLayer {
    Field field;
    SpriteLayer::Tint tint;
    float alpha;
};

struct IconDefinition {
    const char* name;
    std::vector<IconLayer> layers;
};

// Each layer uses one atlas cell, in the order listed: three for the diamond and one for each
// other icon, twelve in all.
std::vector<IconDefinition> Icons() {
    using T = SpriteLayer::Tint;
    return {
        {"diamond",
         {{[](Vector2 p) { return Polygon(p, kDiamond); }, T::Tinted, 1},
          {[](Vector2 p) { return Polygon(p, kDiamondLight); }, T::White, 0.6f},
          {[](Vector2 p) { return Polygon(p, kDiamondShade); }, T::Dark, 0.22f}}},
        {"arrow",
         {{[](Vector2 p) {
               // The shaft ends inside the head, which hides its round cap.
               return Union(Segment(p, {-0.75f, 0}, {0.2f, 0}, 0.15f),
                            Polygon(p, {{0.05f, 0.55f}, {0.85f, 0}, {0.05f, -0.55f}}));
           },
           T::Tinted, 1}}},
        {"finger", {{Finger, T::Tinted, 1}}},
        {"gear", {{Gear, T::Tinted, 1}}},
        {"vibration", {{Vibration, T::Tinted, 1}}},
        {"speaker", {{Speaker, T::Tinted, 1}}},
        {"cross",
         {{[](Vector2 p) {
               return Union(Segment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.15f), Segment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.15f));
           },
           T::Tinted, 1}}},
        {"check",
         {{[](Vector2 p) {
               // Both strokes share the point (-0.2, -0.45), so their caps form a rounded corner.
               return Union(Segment(p, {-0.65f, 0.02f}, {-0.2f, -0.45f}, 0.15f), Segment(p, {-0.2f, -0.45f}, {0.7f, 0.5f}, 0.15f));
           },
           T::Tinted, 1}}},
        {"play", {{[](Vector2 p) { return Polygon(p, {{-0.5f, 0.75f}, {0.8f, 0}, {-0.5f, -0.75f}}); }, T::Tinted, 1}}},
        {"star", {{Star, T::Tinted, 1}}},
    };
}

// Bakes a field into a cell: 0.5 on the edge, 1 well inside, 0 well outside.
void Bake(const Field& field, int cellIndex, std::vector<uint8_t>& pixels, Vector2& uvMin, Vector2& uvMax) {
    // Cells fill the atlas row by row. cellIndex must stay below kPerRow squared, because the
    // pixel writes below rely on it.
    constexpr int kPerRow = SpriteAtlas::kAtlasSize / SpriteAtlas::kCell;
    const int x0 = (cellIndex % kPerRow) * SpriteAtlas::kCell;
    const int y0 = (cellIndex / kPerRow) * SpriteAtlas::kCell;
    constexpr float kSpan = 2.2f;  // the cell covers -1.1..1.1, room for the field's reach
    const float pixelsPerUnit = SpriteAtlas::kCell / kSpan;
    for (int y = 0; y < SpriteAtlas::kCell; ++y) {
        for (int x = 0; x < SpriteAtlas::kCell; ++x) {
            // Samples at pixel centres. y grows with the row, so a cell's first row holds the
            // icon's bottom, and uvMin is its lower left corner.
            const Vector2 p((static_cast<float>(x) + 0.5f) / SpriteAtlas::kCell * kSpan - kSpan / 2,
                            (static_cast<float>(y) + 0.5f) / SpriteAtlas::kCell * kSpan - kSpan / 2);
            // Converts the distance to pixels, then maps -kRange..kRange onto 1..0. The edge gives
            // 0.5, stored as 128; anything further out than kRange clamps to 0.
            const float value = 0.5f - field(p) * pixelsPerUnit / (2 * SpriteAtlas::kRange);
            pixels[static_cast<size_t>((y0 + y) * SpriteAtlas::kAtlasSize + x0 + x)] =
                static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    const float inv = 1.0f / SpriteAtlas::kAtlasSize;
    uvMin = {static_cast<float>(x0) * inv, static_cast<float>(y0) * inv};
    uvMax = {static_cast<float>(x0 + SpriteAtlas::kCell) * inv, static_cast<float>(y0 + SpriteAtlas::kCell) * inv};
}

}  // namespace

const SpriteAtlas& SpriteAtlas::Shared() {
    static const SpriteAtlas atlas;
    return atlas;
}

// Zero reads as well outside a shape, so cells that no layer uses stay blank.
SpriteAtlas::SpriteAtlas() : pixels_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
    sprites_.push_back({"", Sprite::Kind::Plain, 0, {}});
    sprites_.push_back({"rounded", Sprite::Kind::Rounded, 20, {}});
    sprites_.push_back({"panel", Sprite::Kind::Rounded, 36, {}});
    sprites_.push_back({"pill", Sprite::Kind::Rounded, -1, {}});
    sprites_.push_back({"circle", Sprite::Kind::Rounded, -1, {}});
    int cell = 0;
    for (const IconDefinition& icon : Icons()) {
        Sprite sprite{icon.name, Sprite::Kind::Icon, 0, {}};
        for (const IconLayer& layer : icon.layers) {
            SpriteLayer baked;
            // The cell counter runs across all icons, so no two layers share a cell.
            Bake(layer.field, cell++, pixels_, baked.uvMin, baked.uvMax);
            baked.tint = layer.tint;
            baked.alpha = layer.alpha;
            sprite.layers.push_back(baked);
        }
        sprites_.push_back(std::move(sprite));
    }
}

// Returns the first match, or null for an unknown name. The pointer refers into sprites_, so it
// lasts only while that vector is unchanged.
const Sprite* SpriteAtlas::Find(std::string_view name) const {
    for (const Sprite& sprite : sprites_) {
        if (sprite.name == name) return &sprite;
    }
    return nullptr;
}

std::string SpriteAtlas::NameList() const {
    std::string names;
    for (const Sprite& sprite : sprites_) {
        if (sprite.name.empty()) continue;
        // The separator goes before every name but the first, so the list has no trailing comma.
        names += names.empty() ? "" : ", ";
        names += sprite.name;
    }
    return names;
}

}  // namespace platform

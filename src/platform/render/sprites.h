#pragma once
// The UI's pictures, drawn by the program instead of shipped as files: shapes worked out per
// pixel (rounded rectangles, pills, circles) and icons stored as distance fields in one small
// atlas, so both stay sharp at any size. An Image names one in its "sprite" field:
//
//   rounded   a rectangle with corners of 20 canvas units (less on small rectangles)
//   panel     a rectangle with corners of 36 units
//   pill      a rectangle with fully round ends
//   circle    fully round: a circle in a square element (a pill in a long one)
//   diamond   the diamond icon, with a bright facet and a shaded one
//   arrow     pointing right (turn the element for other ways)
//   finger    a hand pointing up, for "hold to run"
//   gear      settings
//   vibration a phone between two shake marks
//   cross     an X (the "off" mark)
//   check     a tick
//   play      a triangle pointing right
//   star      five points
// An empty sprite name is a plain rectangle.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct SpriteLayer {
    enum class Tint { Tinted, White, Dark };
    Vector2 uvMin, uvMax;  // the icon's cell in the atlas
    Tint tint = Tint::Tinted;
    float alpha = 1;
};

struct Sprite {
    enum class Kind { Plain, Rounded, Icon };
    std::string name;
    Kind kind = Kind::Plain;
    // Rounded: the corner radius in canvas units; a negative value means fully round ends.
    float cornerRadius = 0;
    std::vector<SpriteLayer> layers;  // Icon: drawn in order
};

class SpriteAtlas {
public:
    static constexpr int kCell = 64;        // [Units: pixels] one icon's square
    static constexpr int kAtlasSize = 512;  // [Units: pixels]
    static constexpr float kRange = 6;      // distance reach of the field [Units: pixels]

    static const SpriteAtlas& Shared();

    // Null for an unknown name; the plain sprite for an empty one.
    const Sprite* Find(std::string_view name) const;
    std::string NameList() const;
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    SpriteAtlas();

private:
    std::vector<Sprite> sprites_;
    std::vector<uint8_t> pixels_;
};

}  // namespace platform

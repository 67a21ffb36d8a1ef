#pragma once
// Text standing in the world (the "x2", "x3" on the finish tiles). It lies in its object's x-y
// plane, read from the object's -z side (from a camera behind it looking along +z), x to the
// right, y up; turn the object to lay it flat.
//
//   { "type": "TextMesh", "fields": { "text": "x2", "characterSize": 1.2, "anchor": "MiddleCenter",
//                                     "color": "#FFFFFF", "fontStyle": "Bold" } }
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/font.h"
#include "platform/ui/text.h"

namespace platform {

struct WorldGlyph;

class TextMesh final : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // The em height of the letters. [Units: world units] [Limits: > 0]
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float size);
    // Which point of the text block sits at the object's origin.
    TextAnchor anchor() const { return anchor_; }
    void SetAnchor(TextAnchor anchor) { anchor_ = anchor; }
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    FontStyle fontStyle() const { return fontStyle_; }

    // The glyphs in world space, as drawn this frame.
    void Collect(std::vector<WorldGlyph>& into) const;

    void Fields(FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string text_;
    float characterSize_ = 1;
    TextAnchor anchor_ = TextAnchor::MiddleCenter;
    Color color_{1, 1, 1, 1};
    FontStyle fontStyle_ = FontStyle::Bold;
};

// Where a block of `size` sits relative to an anchor point: the offset of the block's
// top-left corner from that point (y up).
Vector2 BlockOffsetForAnchor(TextAnchor anchor, Vector2 size);
HorizontalAlign HorizontalAlignOf(TextAnchor anchor);

}  // namespace platform

/*
 * Places laid-out text in the world. Collect gets glyph rectangles from the shared font atlas,
 * shifts them so the anchor falls on the object's origin, and sends each through the object's
 * matrix as a quad. The layout is worked out on each call, so a changed text or size needs no
 * further step. Enabling and disabling adds the component to the current render system and takes
 * it out.
 */
#include "platform/render/text_mesh.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/render/draw_list.h"
#include "platform/render/render_system.h"

namespace platform {

REGISTER_COMPONENT(TextMesh);

HorizontalAlign HorizontalAlignOf(TextAnchor anchor) {
    switch (static_cast<int>(anchor) % 3) {
        case 0: return HorizontalAlign::Left;
        case 1: return HorizontalAlign::Center;
        default: return HorizontalAlign::Right;
    }
}

Vector2 BlockOffsetForAnchor(TextAnchor anchor, Vector2 size) {
    // The anchor is read as three columns by three rows: value 4 is column 1, row 1, so a 4 by 2
    // block moves by (-2, 1) and its middle lands on the anchor.
    const int column = static_cast<int>(anchor) % 3;  // left, centre, right
    const int row = static_cast<int>(anchor) / 3;     // upper, middle, lower
    return {-size.x * 0.5f * static_cast<float>(column), size.y * 0.5f * static_cast<float>(row)};
}

void TextMesh::SetCharacterSize(float size) {
    // The negated test refuses NaN too.
    if (!(size > 0)) {
        Log::Error(Concat(gameObject() ? gameObject()->Path() : "text", ": TextMesh characterSize ", size,
                          " must be above 0; keeping ", characterSize_));
        return;
    }
    characterSize_ = size;
}

void TextMesh::Collect(std::vector<WorldGlyph>& into) const {
    if (text_.empty()) return;
    const TextBlock block =
        FontAtlas::Shared().Layout(text_, fontStyle_, characterSize_, 0, HorizontalAlignOf(anchor_));
    const Vector2 offset = BlockOffsetForAnchor(anchor_, block.size);
    const Matrix4& world = transform()->localToWorldMatrix();
    const Vector3 xAxis(world[0]), yAxis(world[1]);
    for (const LaidOutGlyph& g : block.glyphs) {
        const Vector2 min = g.min + offset, max = g.max + offset;
        WorldGlyph glyph;
        glyph.origin = Vector3(world * Vector4(min.x, min.y, 0, 1));
        // Whole edges of the quad: they carry the object's turn and scale, while its position
        // enters through the origin alone.
        glyph.right = xAxis * (max.x - min.x);
        glyph.up = yAxis * (max.y - min.y);
        glyph.uvMin = g.uvMin;
        glyph.uvMax = g.uvMax;
        glyph.color = color_;
        into.push_back(glyph);
    }
}

void TextMesh::Fields(FieldVisitor& f) {
    f("text", text_);
    f("characterSize", characterSize_);
    f("anchor", anchor_);
    f("color", color_);
    f("fontStyle", fontStyle_);
}

void TextMesh::Awake() {
    // Fields hands out the member itself, past the check in SetCharacterSize, so the rule is
    // applied again here.
    if (!(characterSize_ > 0)) {
        Log::Error(Concat(gameObject()->Path(), ": TextMesh characterSize ", characterSize_, " must be above 0; using 1"));
        characterSize_ = 1;
    }
}

void TextMesh::OnEnable() { RenderSystem::Current().Add(this); }
void TextMesh::OnDisable() { RenderSystem::Current().Remove(this); }

}  // namespace platform

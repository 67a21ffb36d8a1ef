#pragma once
// Turns the canvases into triangles for the UI pass: every active, enabled Image and Text
// below a root canvas, back to front in the order the hit test uses (canvas by canvas,
// parents before children, earlier siblings first). CPU only, so it can be checked and timed
// without GL.
#include <set>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/font.h"

namespace platform {

class GameObject;
class Image;
class Text;
struct Sprite;

// A text as the UI pass draws it: at its font size on the screen, smaller when it has to
// shrink to keep to one line, words wrapped at its rectangle's width.
struct ShownText {
    float fontPixels = 0;  // [Units: pixels] the em size drawn
    TextBlock block;
};
ShownText LayOutShownText(const Text& text);

class UiBatchBuilder {
public:
    void Build(std::vector<UiVertex>& out);

private:
    void Visit(const GameObject& object);
    void AddImage(const Image& image);
    void AddText(const Text& text);
    const Sprite* SpriteOf(const Image& image);

    std::vector<UiVertex>* out_ = nullptr;
    std::set<std::string> reported_;  // unknown sprites already reported, "path|name"
};

}  // namespace platform

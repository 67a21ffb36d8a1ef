#pragma once
// Turns the canvases into triangles for the UI pass: every active, enabled Image and Text
// below a root canvas, back to front in the order the hit test uses (canvas by canvas,
// parents before children, earlier siblings first). CPU only, so it can be checked and timed
// without GL.
#include <set>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace platform {

class GameObject;
class Image;
class Text;
struct Sprite;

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

/*
 * Walks from each root canvas through its child graphics, drops those that would leave no mark on
 * the screen, and turns the rest into JSON records. Writing builds the whole description in memory
 * first, then hands it to the atomic writer. Rectangles are read from the current engine state, so
 * an engine must be current.
 */
#include "platform/app/ui_layout.h"

#include "platform/core/atomic_write.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform {
namespace {

constexpr float kUnseenAlpha = 0.004f;  // below this a blended pixel does not change

// Only an empty string counts as undrawn text; one made of spaces still passes and is listed.
bool IsDrawn(const Graphic& graphic) {
    if (!graphic.isActiveAndEnabled() || graphic.color().a < kUnseenAlpha || !graphic.rectTransform()) return false;
    if (const auto* text = dynamic_cast<const Text*>(&graphic)) return !text->text().empty();
    return true;
}

}  // namespace

Json DescribeUiLayout() {
    Json elements = Json::array();
    for (const Canvas* canvas : Canvas::RootCanvases()) {
        for (const Graphic* graphic : canvas->GetComponentsInChildren<Graphic>()) {
            if (!IsDrawn(*graphic)) continue;
            const Rect r = graphic->rectTransform()->screenRect();
            // nlohmann makes an object of braces holding only string-keyed pairs, so four plain
            // numbers become an array here.
            Json element = {{"path", graphic->gameObject()->Path()}, {"rect", {r.x, r.y, r.width, r.height}}};
            // An image that takes no taps only dresses what it lies under (a backdrop, an icon).
            if (dynamic_cast<const Image*>(graphic) && !graphic->raycastTarget()) element["decoration"] = true;
            if (const auto* text = dynamic_cast<const Text*>(graphic)) {
                element["text"] = text->text();
                // Lines are counted by running the text layout, so wrapped lines count as well as
                // typed breaks.
                element["lines"] = LayOutShownText(*text).block.lines;
            }
            elements.push_back(std::move(element));
        }
    }
    const Vector2 screen = Engine::Current().screenSize();
    return {{"screen", {screen.x, screen.y}}, {"elements", elements}};
}

bool WriteUiLayout(const std::filesystem::path& file, std::string& error) {
    return WriteFileAtomically(file, DescribeUiLayout().dump(1) + "\n", &error);
}

}  // namespace platform

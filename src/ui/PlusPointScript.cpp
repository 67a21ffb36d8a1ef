#include "ui/PlusPointScript.h"

#include <algorithm>

#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/CounterPulse.h"

REGISTER_COMPONENT(PlusPointScript);

void PlusPointScript::Start() {
    textCount = transform()->childCount();
    if (textCount > 0) {
        const platform::Vector3 first = transform()->GetChild(0)->position();
        tempStart = {first.x, first.y};
    }
}

void PlusPointScript::PlayRiseString(const platform::Vector3& pos, const std::string& st) {
    StartCoroutine(PlayPlusString(pos, st));
}

platform::Routine PlusPointScript::PlayPlusString(platform::Vector3 worldPos, std::string st) {
    const int loopcount = 40;
    platform::Camera* camera = platform::Camera::main();
    // Without slots or a camera to project through there is nothing to show.
    if (textCount <= 0 || !camera || counter >= transform()->childCount()) co_return;
    platform::Transform* slot = transform()->GetChild(counter);
    platform::Ref<platform::RectTransform> chosenRT = slot->gameObject()->GetComponent<platform::RectTransform>();
    platform::Ref<platform::Text> text_0 = slot->gameObject()->GetComponent<platform::Text>();
    // The slots are canvas elements, whose world position is their screen point.
    if (!chosenRT) co_return;
    platform::Ref<platform::Transform> node = chosenRT->transform();

    const platform::Vector3 s = camera->WorldToScreenPoint(worldPos);
    const platform::Vector2 end{s.x, s.y + 500};
    platform::Color varCol;
    if (text_0) {
        text_0->SetText(st);
        varCol = text_0->color();
        varCol.a = 1;
        text_0->SetColor(varCol);
    }
    counter = counter >= textCount - 1 ? 0 : counter + 1;
    node->SetPosition({s.x, s.y, 0});
    if (CounterPulse* pop = slot->gameObject()->GetComponent<CounterPulse>()) pop->Pulse();

    for (int i = 0; i < loopcount; ++i) {
        // A slot taken over by a later text is moved by both routines; one whose object went
        // away has nothing left to move.
        if (!node) co_return;
        const platform::Vector3 at = node->position();
        node->SetPosition({at.x + (end.x - at.x) * 0.15f, at.y + (end.y - at.y) * 0.15f, 0});
        if (i >= loopcount / 2) {
            const float u = std::clamp((static_cast<float>(i) / loopcount - 0.5f) * 2, 0.0f, 1.0f);
            varCol.a = 1 - u;
            if (text_0) text_0->SetColor(varCol);
        }
        co_await platform::NextFrame();
    }
    if (node) node->SetPosition({tempStart.x, tempStart.y, 0});
}

#include "ui/TextReminderScript.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

REGISTER_COMPONENT(TextReminderScript);

void TextReminderScript::Fields(platform::FieldVisitor& f) {
    f("angleSpeed", angleSpeed);
    f("angleCounter", angleCounter);
}

void TextReminderScript::Start() {
    myText = GetComponent<platform::Text>();
    if (myText) varCol = myText->color();
}

void TextReminderScript::Update() {
    // Starts half transparent and grows opaque, so the hint is never blank when it appears.
    const float a = (std::sin(static_cast<float>(angleCounter) * platform::kDeg2Rad) + 1) * 0.5f;
    varCol.a = a;
    angleCounter += angleSpeed;
    if (myText) myText->SetColor(platform::Color(varCol.r, varCol.g, varCol.b, a));
}

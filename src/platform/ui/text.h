#pragma once
// A text label on the canvas, drawn in the game's font inside its rectangle.
#include <string>

#include "platform/core/fields.h"
#include "platform/ui/graphic.h"

namespace platform {

// Where the text sits in its rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
};

template <>
struct EnumNames<FontStyle> {
    static constexpr const char* names[] = {"Normal", "Bold", "Italic", "BoldItalic"};
};

class Text final : public Graphic {
public:
    // UTF-8; "\n" breaks the line.
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // Height of a line. [Units: canvas units] [Limits: >= 1]
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    FontStyle fontStyle() const { return fontStyle_; }
    // A text that must stay on one line (a sum, a score): when it is wider than its rectangle
    // it is drawn smaller, down to minFontSize, instead of wrapping. [Units: canvas units]
    bool shrinkToFit() const { return shrinkToFit_; }
    int minFontSize() const { return minFontSize_; }

    void Fields(FieldVisitor& f) override;
    void Awake() override;

private:
    std::string text_;
    int fontSize_ = 32;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    FontStyle fontStyle_ = FontStyle::Bold;
    bool shrinkToFit_ = false;
    int minFontSize_ = 12;
};

}  // namespace platform

// Images and texts: the values game code drives (fill amount, colour) and the content values
// that are reported and made usable rather than taken as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "ui_test_support.h"

namespace {

using platform::Image;
using platform::Json;

class UiImage : public test::EngineTest {};

TEST_F(UiImage, FillAmountIsClampedToZeroToOne) {
    // Made in code with no canvas or content, so the setter is tested by itself.
    auto* image = platform::GameObject::Create("Bar")->AddComponent<Image>();
    // Covers values inside the range, both ends, both sides beyond it, the infinities and NaN. NaN
    // compares false with any number, so a clamp made of plain comparisons can let it through;
    // here it must become 0.
    const struct {
        float set, expected;
    } cases[] = {
        {0.95f, 0.95f}, {1, 1}, {0, 0}, {-0.05f, 0}, {1.5f, 1},
        {std::numeric_limits<float>::infinity(), 1}, {-std::numeric_limits<float>::infinity(), 0},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        image->SetFillAmount(c.set);
        // An exact comparison is enough, as 0.95 must come back unchanged and the others land on 0
        // or 1. A NaN left in place would fail, since it never equals anything.
        EXPECT_EQ(image->fillAmount(), c.expected) << "set " << c.set;
    }
}

TEST_F(UiImage, ContentValuesLoadAndOutOfRangeOnesAreReportedWithTheObject) {
    // Capture starts before the load, so reports made while the content is read are included.
    test::LogCapture log;
    const Json bar = test::Element(
        "Health", test::FixedRect({0, 0}, {300, 20}),
        Json::array({test::ImageComponent({{"color", "#EB5757"}, {"sprite", "bar"}, {"type", "Filled"},
                                           {"fillMethod", "Horizontal"}, {"fillOrigin", 1}, {"fillAmount", 1.25}})}));
    // Font size 0 is the value out of range here; the last two digits of the colour are its alpha.
    const Json label = test::Element(
        "Level", test::FixedRect({0, 0}, {300, 80}),
        Json::array({{{"type", "Text"},
                      {"fields", {{"text", "Level 3"}, {"fontSize", 0}, {"alignment", "UpperCenter"}, {"color", "#FFFFFF80"}}}}}));
    test::LoadObjects(engine, Json::array({test::CanvasObject("Canvas", Json::array({bar, label}))}));

    auto* image = test::RectOf("Canvas/Health")->GetComponent<Image>();
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillOrigin(), 1);
    EXPECT_EQ(image->sprite(), "bar");
    EXPECT_EQ(image->fillAmount(), 1);
    EXPECT_TRUE(log.Contains("Canvas/Health: Image fillAmount 1.25 is outside 0..1; using 1")) << log.Text();

    auto* text = test::RectOf("Canvas/Level")->GetComponent<platform::Text>();
    EXPECT_EQ(text->text(), "Level 3");
    EXPECT_EQ(text->alignment(), platform::TextAnchor::UpperCenter);
    // Hex 80 is 128, so alpha is 128 / 255, about 0.502. The small tolerance allows for float
    // rounding.
    EXPECT_NEAR(text->color().a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(text->fontSize(), 1);
    EXPECT_TRUE(log.Contains("Canvas/Level: Text fontSize 0 must be at least 1")) << log.Text();
}

// Unlike a number out of range, which is brought to the nearest usable value, an unknown name has
// no near value to use and fails the load.
TEST_F(UiImage, UnknownFillMethodStopsTheLoad) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    documents.scene.json = {{"objects", Json::array({test::CanvasObject(
                                            "Canvas", Json::array({test::Element("Bar", test::FixedRect({0, 0}, {1, 1}),
                                                                                 Json::array({test::ImageComponent(
                                                                                     {{"fillMethod", "Diagonal"}})}))}))})}};
    std::string error;
    EXPECT_FALSE(engine.LoadContent(documents, error));
    EXPECT_NE(error.find("object 'Canvas/Bar', component 'Image', field 'fillMethod'"), std::string::npos) << error;
    // Radial360 does not occur in the content above, so finding it shows that the message itself
    // offers valid names.
    EXPECT_NE(error.find("Radial360"), std::string::npos) << error;
}

}  // namespace

// Keyframed curves: Hermite segments against values worked out by hand, the ends, outside
// the keys, and the file form as a component field.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/anim/curve.h"
#include "platform/core/clone.h"
#include "platform/core/content.h"
#include "platform/core/registry.h"

namespace {

using platform::AnimationCurve;
using platform::Json;
using platform::Keyframe;

// A time to evaluate at and the value worked out by hand for it.
struct Sample {
    float time;
    float expected;
};

// The text in what is printed on failure. Keys are written as time, value, in tangent, out
// tangent, so {0, 0, 0, 2} leaves its key with slope 2.
struct CurveCase {
    const char* what;
    std::vector<Keyframe> keys;
    std::vector<Sample> samples;
};

// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2 over a
// segment of length d: v = h00 v0 + h10 d out0 + h01 v1 + h11 d in1.
const CurveCase kCurves[] = {
    {"flat tangents ease in and out",
     {{0, 0, 0, 0}, {1, 1, 0, 0}},
     {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}}},
    {"tangents over a segment longer than one",
     {{0, 0, 0, 2}, {2, 4, 0, 0}},
     // s = 0.5: h10 = 0.125, times d = 2 and out = 2 gives 0.5; h01 = 0.5 of 4 gives 2.
     {{1, 2.5f}}},
    {"the in tangent of the later key shapes the end of the segment",
     {{0, 0, 0, 0}, {1, 0, -3, 0}},
     // s = 0.5: h11 = -0.125, times d = 1 and in = -3 gives 0.375.
     {{0.5f, 0.375f}}},
    {"each segment uses its own keys",
     {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, -2, 0, 0}},
     {{0.5f, 1}, {1, 2}, {2, 0}, {3, -2}}},
    {"outside the keys the end values hold",
     {{1, 5, 10, 10}, {2, 7, 10, 10}},
     {{-100, 5}, {0.999f, 5}, {2.001f, 7}, {1e6f, 7}}},
    {"one key is a constant", {{3, 4, 1, 1}}, {{0, 4}, {3, 4}, {9, 4}}},
    {"no keys evaluate to zero", {}, {{0, 0}, {5, 0}}},
};

TEST(AnimCurve, EvaluatesHermiteSegmentsAndHoldsTheEnds) {
    for (const CurveCase& c : kCurves) {
        const AnimationCurve curve(c.keys);
        for (const Sample& s : c.samples) {
            // The tolerance allows for float rounding. For the flat curve at 0.25, h01 = -2 *
            // 0.015625 + 3 * 0.0625 = 0.15625, and with v0 = 0 and zero tangents that is the whole
            // value.
            EXPECT_NEAR(curve.Evaluate(s.time), s.expected, 1e-5f) << c.what << " at t = " << s.time;
        }
    }
}

TEST(AnimCurve, LinearCurveIsAStraightLine) {
    // The arguments are start time, start value, end time, end value. The slope is (20 - 10) / (3
    // - 1) = 5, so half a unit after the start gives 12.5. The duration is the span 3 - 1 = 2, not
    // the last key's time.
    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 17.5f);
    EXPECT_FLOAT_EQ(line.duration(), 2);
}

// The message only has to occur somewhere in the error, so a case may give just its beginning.
struct BrokenCurve {
    const char* json;
    const char* message;
};

TEST(AnimCurve, BrokenFileFormsNameTheKey) {
    // Keys are counted from zero, so "key 1" is the second. Times must strictly increase: an equal
    // time is refused just as an earlier one is.
    const BrokenCurve cases[] = {
        {R"({"keys": []})", "expected a list of keys"},
        {R"([[0, 0], [1]])", "key 1: expected [time, value] or [time, value, inTangent, outTangent]"},
        {R"([[0, 0], [1, 2, 3]])", "key 1: expected"},
        {R"([[0, 0], [1, "up"]])", "key 1: expected a list of 2 numbers, element 1 is string"},
        {R"([[0, 0], [0, 1]])", "key 1: time 0 does not come after 0"},
        {R"([[2, 0], [1, 1]])", "key 1: time 1 does not come after 2"},
    };
    for (const BrokenCurve& c : cases) {
        // A new curve and error for each case, so a message left by one case cannot satisfy the
        // next.
        AnimationCurve curve;
        std::string error;
        // Json::parse throws on malformed text, so each case is valid JSON whose shape or values
        // are wrong for a curve.
        EXPECT_FALSE(platform::ParseCurve(Json::parse(c.json), curve, error)) << c.json;
        EXPECT_THAT(error, ::testing::HasSubstr(c.message)) << c.json;
    }
}

// A component with a tuned curve, as the player's jump has.
class CurveHolder : public platform::Component {
public:
    // This name is the key BuildHolder writes under "fields" and the one the error message must
    // quote, so the three have to match.
    void Fields(platform::FieldVisitor& f) override { f("jumpCurve", jumpCurve); }
    AnimationCurve jumpCurve;
};
REGISTER_COMPONENT(CurveHolder);

// Builds one object with a CurveHolder whose curve is the given JSON. The objects go into the
// caller's set, which must outlive the returned pointer. On failure it returns null and leaves the
// reason in error.
platform::GameObject* BuildHolder(const char* curveJson, platform::ObjectSet& set, std::string& error) {
    Json object = {{"name", "Holder"}, {"components", Json::array({{{"type", "CurveHolder"}}})}};
    object["components"][0]["fields"]["jumpCurve"] = Json::parse(curveJson);
    platform::GameObject* root = nullptr;
    if (!platform::BuildObjectTree(object, "Holder.json", nullptr, set, root, error)) return nullptr;
    return root;
}

TEST(AnimCurve, LoadsAsAComponentFieldAndSurvivesCloning) {
    platform::ObjectSet set;
    std::string error;
    // The last key has no tangents, so both key forms are loaded in one curve.
    platform::GameObject* holder = BuildHolder("[[0, 0, 0, 0], [1, 1, 0, 0], [3.8, -10]]", set, error);
    ASSERT_NE(holder, nullptr) << error;
    const AnimationCurve& loaded = holder->GetComponent<CurveHolder>()->jumpCurve;
    EXPECT_EQ(loaded.length(), 3);
    // In the first segment the tangents are zero and h01 at s = 0.5 is 0.5, which gives 0.5 of the
    // step from 0 to 1.
    EXPECT_FLOAT_EQ(loaded.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(loaded.Evaluate(3.8f), -10);

    platform::ObjectSet copies;
    // The clone goes into a set of its own, and its curve is evaluated between keys, which works
    // only if the keys and their tangents were carried over.
    platform::GameObject* copy = platform::CloneTree(*holder, copies);
    EXPECT_FLOAT_EQ(copy->GetComponent<CurveHolder>()->jumpCurve.Evaluate(0.5f), 0.5f);
}

TEST(AnimCurve, ABrokenCurveFieldNamesFileObjectAndField) {
    platform::ObjectSet set;
    std::string error;
    // The parser knows only the key, so the checks below need the field name and the file name to
    // be added on the way out through BuildObjectTree.
    EXPECT_EQ(BuildHolder("[[0, 0], [0, 1]]", set, error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("Holder.json"));
    EXPECT_THAT(error, ::testing::HasSubstr("field 'jumpCurve'"));
    EXPECT_THAT(error, ::testing::HasSubstr("key 1"));
}

}  // namespace

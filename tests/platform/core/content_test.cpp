// Loading scenes and templates from content files, and the errors broken ones give.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/registry.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using platform::GameObject;
using platform::Json;
using ::testing::HasSubstr;

// The numbering starts at 0, and the list of names below goes by it.
enum class Mood { Calm, Angry };

}  // namespace

// A template is specialised in a namespace that encloses it, so the unnamed one is closed above
// and opened again after. Mood can still be named here, as both parts are in the same source file.
template <>
struct platform::EnumNames<Mood> {
    // In the order of the enumerators: a name's place in the list is its value, so a mood added or
    // moved there has to be added or moved here too.
    static constexpr const char* names[] = {"Calm", "Angry"};
};

namespace {

// Has a field of each kind that content can set, so that one component can try every conversion
// and its error.
class Tuned : public platform::Component {
public:
    // The strings are the names content files use. Their order counts as well: the error for an
    // unknown field lists them, and the UnknownField case expects "speed, count" first.
    void Fields(platform::FieldVisitor& f) override {
        f("speed", speed);
        f("count", count);
        f("label", label);
        f("offset", offset);
        f("tint", tint);
        f("mood", mood);
        f("target", target);
        f("prefab", prefab);
        f("other", other);
    }
    float speed = 1;
    int count = 0;
    std::string label;
    platform::Vector3 offset{0};
    platform::Color tint;
    Mood mood = Mood::Calm;
    // All three references are written as text. A path like "a/b" gives the Transform of that
    // object, "template:Gem" gives a template and not an object of the scene, and "c" gives the
    // Tuned on the object c, so that object must have one.
    platform::Ref<platform::Transform> target;
    platform::Ref<GameObject> prefab;
    platform::Ref<Tuned> other;
};
// Makes the class known under the type name "Tuned"; a type that is not registered is refused when
// the content is loaded.
REGISTER_COMPONENT(Tuned);

// Parses the scene and, unless the second text is empty, one template. The file names are set by
// hand because nothing is read from disk and the errors name the file they come from.
platform::ContentDocuments Documents(const std::string& scene, const std::string& templ = "") {
    platform::ContentDocuments documents;
    std::string error;
    EXPECT_TRUE(platform::ParseJsonDocument(scene, "scene.json", documents.scene.json, error)) << error;
    documents.scene.file = "scene.json";
    if (!templ.empty()) {
        platform::ContentDocument t;
        t.file = "templates/Gem.json";
        EXPECT_TRUE(platform::ParseJsonDocument(templ, t.file, t.json, error)) << error;
        documents.templates.push_back(t);
    }
    return documents;
}

class Content : public test::EngineTest {};

// An object with `depth` levels of children below it, each the only child of the one above.
std::string NestedObjects(int depth) {
    // A depth of 2 gives n, n and leaf, each inside the one before. The broken case with 70
    // therefore goes 71 objects deep, past the limit of 64.
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

TEST_F(Content, SceneWithTemplatesAndEveryFieldKindLoads) {
    const auto documents = Documents(R"({"objects": [
        {"name": "a", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
         "components": [{"type": "Tuned", "fields": {
             "speed": 2.5, "count": 3, "label": "hi", "offset": [1, 0, -1], "tint": "#FF800080",
             "mood": "Angry", "target": "a/b", "prefab": "template:Gem", "other": "c"}}],
         "children": [{"name": "b", "active": false}]},
        {"name": "c", "components": [{"type": "Tuned", "enabled": false}]}
    ]})",
                                     R"({"name": "Gem", "components": [{"type": "Tuned", "fields": {"count": 9}}]})");
    std::string error;
    // "a" refers to "c", which comes after it in the list, so references can only be resolved once
    // all the objects have been made.
    ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    GameObject* a = GameObject::Find("a");
    ASSERT_NE(a, nullptr);
    Tuned* tuned = a->GetComponent<Tuned>();
    EXPECT_EQ(a->tag(), "Player");
    // A single number for the scale sets all three axes.
    EXPECT_EQ(a->transform()->localScale(), platform::Vector3(2));
    EXPECT_FLOAT_EQ(tuned->speed, 2.5f);
    EXPECT_EQ(tuned->count, 3);
    EXPECT_EQ(tuned->label, "hi");
    EXPECT_EQ(tuned->offset, platform::Vector3(1, 0, -1));
    // The colour reads as red FF, green 80, blue 00 and alpha 80. Hex 80 is 128, so green and
    // alpha are both 128/255, about 0.502.
    EXPECT_NEAR(tuned->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(tuned->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(tuned->mood, Mood::Angry);
    // "b" is inactive and is found all the same; the path starts at the top of the scene, not at
    // the object that holds the field.
    EXPECT_EQ(tuned->target.get(), a->transform()->Find("b"));
    ASSERT_TRUE(tuned->prefab);
    EXPECT_TRUE(tuned->prefab->isTemplate());
    EXPECT_EQ(tuned->prefab->GetComponent<Tuned>()->count, 9);
    ASSERT_TRUE(tuned->other);
    // The component on "c" is disabled in the content, and the reference still leads to it.
    EXPECT_FALSE(tuned->other->enabled());
    // The reference holds the engine's own template and not a copy of it.
    EXPECT_EQ(engine.templates().Find("Gem"), tuned->prefab.get());
}

// The scene is a std::string because some of the cases build theirs at run time, with thousands of
// brackets or dozens of objects.
struct BrokenCase {
    const char* name;
    std::string scene;
    const char* message;  // a fragment the error must contain
};

// EngineTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class BrokenContent : public test::EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContent, StopsWithAMessageNamingWhereAndLoadsNothing) {
    platform::ContentDocuments documents;
    documents.scene.file = "scene.json";
    std::string error;
    // Either stage may refuse the text. One that is not JSON, or holds a number no double can,
    // stops at the parser, and the rest stop in LoadContent. The message is checked the same way
    // for both.
    if (platform::ParseJsonDocument(GetParam().scene, "scene.json", documents.scene.json, error)) {
        EXPECT_FALSE(engine.LoadContent(documents, error));
    }
    EXPECT_THAT(error, HasSubstr(GetParam().message));
    // Also holds for the case where a good object comes before the bad one: the good one must not
    // stay behind in the scene.
    EXPECT_EQ(engine.scene().objectCount(), 0u) << "nothing half-loaded";
}

// An object inside another is named by its path, as 'a/b', and text that does not parse by its
// line, as in "scene.json:2:". The fragments leave out the rest of a message where its wording
// does not matter to the case.
INSTANTIATE_TEST_SUITE_P(
    Snippets, BrokenContent,
    ::testing::Values(
        BrokenCase{"NotJson", "{\"objects\": [\n  {\"name\": \"a\",}\n]}", "scene.json:2:"},
        BrokenCase{"UnknownComponent", R"({"objects": [{"name": "a", "children": [{"name": "b",
            "components": [{"type": "Nope"}]}]}]})", "scene.json: object 'a/b': unknown component type 'Nope'"},
        BrokenCase{"UnknownField", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"sped": 1}}]}]})", "object 'a', component 'Tuned': unknown field 'sped' (fields: speed, count"},
        BrokenCase{"WrongType", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"speed": "fast"}}]}]})",
                   "object 'a', component 'Tuned', field 'speed': expected a number, got string \"fast\""},
        BrokenCase{"FractionForInteger", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"count": 2.5}}]}]})", "field 'count': expected an integer, got number 2.5"},
        BrokenCase{"ShortVector", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"offset": [1, 2]}}]}]})", "field 'offset': expected a list of 3 numbers"},
        BrokenCase{"BadColour", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"tint": "#GG0000"}}]}]})", "field 'tint': expected a colour"},
        BrokenCase{"UnknownEnumName", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"mood": "Sleepy"}}]}]})", "field 'mood': expected one of Calm, Angry"},
        BrokenCase{"DanglingReference", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"target": "a/missing"}}]}]})", "field 'target': reference 'a/missing' resolves to nothing"},
        BrokenCase{"ReferenceWithoutTheComponent", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"other": "b"}}]}, {"name": "b"}]})", "reference 'b': object 'b' has no Tuned"},
        BrokenCase{"MissingTemplate", R"({"objects": [{"name": "a", "components": [{"type": "Tuned",
            "fields": {"prefab": "template:Ghost"}}]}]})", "reference 'template:Ghost' resolves to nothing"},
        BrokenCase{"MisspeltObjectKey", R"({"objects": [{"name": "a", "positon": [0, 0, 0]}]})",
                   "object 'a': unknown key 'positon'"},
        BrokenCase{"ErrorAfterGoodObjects", R"({"objects": [{"name": "good"}, {"name": "bad", "scale": "big"}]})",
                   "object 'bad', 'scale': expected a list of 3 numbers or one number"},
        BrokenCase{"NoObjectsList", R"({"objects": {}})", "\"objects\" must be a list"},
        BrokenCase{"NumberBeyondADouble", R"({"objects": [{"name": "a", "scale": 1e400}]})",
                   "scene.json: not valid JSON: number overflow parsing '1e400'"},
        // Deep enough to overflow the stack of anything that walks it recursively.
        BrokenCase{"ListsNestedThousandsDeep", R"({"objects": [{"name": "a", "scale": )" + std::string(8000, '[') +
                                                   std::string(8000, ']') + "}]}",
                   "scene.json:1:"},
        BrokenCase{"ObjectsNestedTooDeep", R"({"objects": [)" + NestedObjects(70) + "]}",
                   "objects nested deeper than 64 levels"}),
    test::CaseNames{});

// For the tests that read real files: the engine gets a content folder of its own, with an empty
// "templates" in it.
class ContentFolder : public test::EngineTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "templates");
        // The content folder is an option given to the constructor, and the base fixture has
        // already made its engine. It is ended and made again in the same place, so the base goes
        // on using the same member and destroys the new engine at the end. Nothing may touch the
        // engine between these two steps.
        engine.~Engine();
        platform::EngineOptions options;
        options.contentDir = folder;
        new (&engine) platform::Engine(options);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the engine is asked to read it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Declared before the path below, which is initialised from it; members are initialised in the
    // order they are declared.
    test::TempFolder temp_{"content"};
    const std::filesystem::path folder = temp_.Path();
};

TEST_F(ContentFolder, ReloadReadsEditsAndABrokenEditKeepsTheLastGoodContent) {
    Write("scene.json", R"({"objects": [{"name": "first"}]})");
    std::string error;
    ASSERT_TRUE(engine.LoadContent(error)) << error;

    Write("scene.json", R"({"objects": [{"name": "second"}]})");
    // The checks come after a frame, as the reload is asked for here and seen once the engine has
    // run.
    engine.LoadScene(0);
    Frames(1);
    EXPECT_NE(GameObject::Find("second"), nullptr) << "the edit shows after a reload";

    Write("scene.json", R"({"objects": [{"name": "third", "components": [{"type": "Nope"}]}]})");
    // Made before the reload, so that it catches the error. LoadScene hands none back here, which
    // leaves the log as the place to find it.
    test::LogCapture log;
    engine.LoadScene(0);
    Frames(1);
    EXPECT_TRUE(log.Contains("unknown component type 'Nope'")) << log.Text();
    EXPECT_NE(GameObject::Find("second"), nullptr) << "the game goes on with the last good scene";
    EXPECT_EQ(GameObject::Find("third"), nullptr);
}

// A token megabytes long must not end up whole in the message.
TEST(ContentMessages, QuoteAHugeTokenClipped) {
    // 10 << 20 is 10,485,760 digits.
    const std::string huge(10 << 20, '7');
    const std::string snippets[] = {
        R"({"objects": [{"name": "a", "scale": )" + huge + "e9}]}",          // a number beyond a double
        R"({"objects": [{"name": "a", "scale": )" + huge + "x}]}",           // not JSON
        R"({"objects": [{"name": "a", "scale": ")" + huge + R"("}]})",       // a wrong type
    };
    for (const std::string& scene : snippets) {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        std::string error;
        // The first two snippets fail in the parser and the third, which is sound JSON, only when
        // the content is built. Both stages have to clip what they quote.
        if (platform::ParseJsonDocument(scene, "scene.json", documents.scene.json, error)) {
            platform::BuiltContent built;
            EXPECT_FALSE(platform::BuildContent(documents, built, error));
        }
        EXPECT_THAT(error, HasSubstr("scene.json"));
        // The message must still quote the beginning of the token, so that it can be recognised.
        EXPECT_THAT(error, HasSubstr("7777777"));
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    }
}

struct TemplateCycleCase {
    const char* name;
    // An empty second name gives a template whose component sets no fields and so refers to
    // nothing.
    std::vector<std::pair<std::string, std::string>> templates;  // name, what its prefab refers to
    const char* chain;  // empty: loads
};

class TemplateCycles : public test::EngineTest, public ::testing::WithParamInterface<TemplateCycleCase> {};

// Each template gets one Tuned whose prefab field refers to the next, so following those fields
// from template to template walks the chain the case describes.
TEST_P(TemplateCycles, AreRefusedAtLoadWithTheChainNamed) {
    platform::ContentDocuments documents;
    std::string error;
    ASSERT_TRUE(platform::ParseJsonDocument(R"({"objects": [{"name": "a"}]})", "scene.json", documents.scene.json, error));
    documents.scene.file = "scene.json";
    for (const auto& [name, target] : GetParam().templates) {
        platform::ContentDocument t;
        t.file = "templates/" + name + ".json";
        // For the target Beta this gives {"prefab": "template:Beta"}.
        const std::string fields = target.empty() ? "{}" : R"({"prefab": "template:)" + target + R"("})";
        ASSERT_TRUE(platform::ParseJsonDocument(R"({"name": ")" + name + R"(", "components": [{"type": "Tuned", "fields": )" +
                                                    fields + "}]}",
                                                t.file, t.json, error));
        documents.templates.push_back(t);
    }
    const bool loaded = engine.LoadContent(documents, error);
    // Cases without a chain must load, and there is no error to look at after that.
    if (std::string(GetParam().chain).empty()) {
        EXPECT_TRUE(loaded) << error;
        return;
    }
    EXPECT_FALSE(loaded);
    EXPECT_THAT(error, HasSubstr(GetParam().chain));
    EXPECT_THAT(error, HasSubstr("field 'prefab'"));
}

// The chain named is the loop alone, without the way into it: with Alpha leading to Beta, and Beta
// and Gamma to each other, the message starts at Beta.
INSTANTIATE_TEST_SUITE_P(
    Content, TemplateCycles,
    ::testing::Values(TemplateCycleCase{"Itself", {{"Gem", "Gem"}}, "(Gem -> Gem)"},
                      TemplateCycleCase{"ThroughAnother", {{"Alpha", "Beta"}, {"Beta", "Alpha"}}, "(Alpha -> Beta -> Alpha)"},
                      TemplateCycleCase{"FurtherDownAChain",
                                        {{"Alpha", "Beta"}, {"Beta", "Gamma"}, {"Gamma", "Beta"}},
                                        "(Beta -> Gamma -> Beta)"},
                      // Several templates making the same one is no cycle.
                      TemplateCycleCase{"SharedTarget", {{"Alpha", "Gamma"}, {"Beta", "Gamma"}, {"Gamma", ""}}, ""}),
    test::CaseNames{});

TEST_F(ContentFolder, ATemplateThatIsNoFileIsNamed) {
    Write("scene.json", R"({"objects": [{"name": "a"}]})");
    // The name ends in .json like any template's, but the link leads to a device that never runs
    // out of bytes, so reading it to its end would never finish.
    std::filesystem::create_symlink("/dev/zero", folder / "templates" / "Endless.json");
    std::string error;
    EXPECT_FALSE(engine.LoadContent(error));
    EXPECT_THAT(error, HasSubstr("templates/Endless.json: is a device"));
}

TEST_F(ContentFolder, MissingSceneFileIsNamed) {
    std::string error;
    // Nothing has been written, so the folder holds only the empty "templates".
    EXPECT_FALSE(engine.LoadContent(error));
    EXPECT_THAT(error, HasSubstr("scene.json: cannot read the file"));
}

TEST_F(Content, DumpShowsDeclaredFieldsAsContentJson) {
    GameObject* a = GameObject::Create("a");
    Tuned* tuned = a->AddComponent<Tuned>();
    tuned->speed = 4;
    tuned->target = a->transform();
    // Only speed and target have been set, so the dump shows the other fields with the values the
    // class gives them.
    const Json dump = platform::DumpObject(*a);
    const Json& fields = dump["components"][0]["fields"];
    EXPECT_EQ(dump["components"][0]["type"], "Tuned");
    EXPECT_EQ(fields["speed"], 4.0);
    // A reference is written back as the path content would use for it, here that of the object
    // that owns the transform.
    EXPECT_EQ(fields["target"], "a");
    // An enum comes out by its name and not its number, even when it was never set.
    EXPECT_EQ(fields["mood"], "Calm");
}

}  // namespace

// A reference a component marks as needed and its content leaves empty is said once, at
// load, naming the file, the object and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/component.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace {

class NeedsATarget : public platform::Component {
public:
    platform::Ref<platform::Transform> target;
    platform::Ref<platform::Transform> spare;  // may stay empty
    void Fields(platform::FieldVisitor& f) override {
        f("target", target, platform::kNeeded);
        f("spare", spare);
    }
};
REGISTER_COMPONENT(NeedsATarget);

class UnsetNeededReference : public test::EngineTest {
protected:
    // A scene whose child "Rig/Hand" has the component, its target set or not, and a
    // template "Prop" with one whose target is always left empty.
    void Load(bool targetSet) {
        platform::ContentDocuments documents;
        documents.scene.file = "scene.json";
        const std::string target = targetSet ? R"("target": "Rig")" : R"("target": null)";
        documents.scene.json = platform::Json::parse(
            R"({"objects": [{"name": "Rig", "children": [{"name": "Hand", "components": [{"type": "NeedsATarget", "fields": {)" +
            target + R"(}}]}]}]})");
        platform::ContentDocument prop;
        prop.file = "templates/Prop.json";
        prop.json = platform::Json::parse(R"({"name": "Prop", "components": [{"type": "NeedsATarget"}]})");
        documents.templates.push_back(prop);
        std::string error;
        ASSERT_TRUE(engine.LoadContent(documents, error)) << error;
    }
    int Count(const std::string& needle) const {
        return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(),
                                              [&](const auto& line) { return line.message.find(needle) != std::string::npos; }));
    }
    test::LogCapture log;
};

TEST_F(UnsetNeededReference, IsReportedAtLoadNamingFileObjectAndField) {
    Load(false);
    EXPECT_EQ(Count("scene.json: Rig/Hand: NeedsATarget.target is not set"), 1) << log.Text();
    EXPECT_EQ(Count("templates/Prop.json: Prop: NeedsATarget.target is not set"), 1) << log.Text();
}

TEST_F(UnsetNeededReference, IsReportedOnceAcrossReloads) {
    Load(false);
    engine.LoadScene(0);
    Frames(2);
    EXPECT_GE(engine.sceneLoadCount(), 2);
    EXPECT_EQ(Count("Rig/Hand: NeedsATarget.target is not set"), 1) << log.Text();
}

TEST_F(UnsetNeededReference, AnOptionalReferenceOrASetOneIsNotReported) {
    Load(true);
    EXPECT_EQ(Count("Rig/Hand"), 0) << log.Text();
    EXPECT_EQ(Count("spare"), 0) << log.Text();
}

}  // namespace

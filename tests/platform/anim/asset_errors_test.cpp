// Broken controllers and clips: each mistake gives a message that names the file and the
// layer, state, transition, bone or key at fault, and loads nothing half-made.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "anim_test_support.h"
#include "support/log_capture.h"

namespace {

using anim_test::AnimatorTest;
using anim_test::HoldClip;
using platform::Json;
using ::testing::HasSubstr;

// A sound controller that each case breaks in one place, given as a JSON pointer and value.
constexpr const char* kSound = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Jump", "type": "trigger"},
                 {"name": "Load", "type": "float"}, {"name": "Count", "type": "int"}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Hold"},
               {"name": "Run", "blendTree": {"parameter": "Load",
                 "children": [{"threshold": 0, "clip": "Hold"}, {"threshold": 1, "clip": "Hold"}]}}],
    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "equals": true}]}]}]})";

// The strings in a row are used in this order: where to edit kSound, the JSON text to put there,
// and a part of the error that must come back.
struct BrokenController {
    // Indices count from 0, so `/layers/0/states/1` is the state `Run`. The last key need not
    // exist in kSound: `duration`, `speed` and `stats` are added by the assignment, which is how a
    // row tests an optional or unknown key.
    const char* pointer;
    // Parsed as JSON on its own, so a string needs its inner quotes: `"Rn"` parses, a bare Rn
    // would throw before the library is reached.
    const char* value;
    // Matched as a substring. The first row spells out the whole prefix from controller to
    // transition; later rows may give just the end of the message.
    const char* message;
};

// Every row leaves the rest of kSound valid, so the fault under test is the one reported. Setting
// the second threshold to 0 gives 0, 0, which shows that equal thresholds are refused as well as
// falling ones. Adding a `blendTree` to state 0 leaves its `clip` in place, so that row covers a
// state with both. The last row lists L0 to L16, which makes 17 sound layers, one above the limit.
const BrokenController kBrokenControllers[] = {
    {"/layers/0/transitions/0/conditions/0/parameter", R"("Rn")",
     "controller 'Broken': layer 'Base', transition 0 (Idle -> Run): unknown parameter 'Rn' (parameters: Run, Jump, Load, Count)"},
    {"/layers/0/transitions/0/conditions/0", R"({"parameter": "Run", "greater": 0})",
     "condition on 'Run': a bool is tested with \"equals\": true or false"},
    {"/layers/0/transitions/0/conditions/0", R"({"parameter": "Load", "equals": 1})",
     "'equals' is not a test of a float; use \"greater\" or \"less\""},
    {"/layers/0/transitions/0/conditions/0", R"({"parameter": "Count", "greater": 1.5})", "'greater' needs a whole number"},
    {"/layers/0/transitions/0/conditions/0", R"({"parameter": "Jump", "equals": true})",
     "a trigger is tested by naming it alone"},
    {"/layers/0/transitions/0/to", R"("Fly")", "transition 0 (Idle -> Fly): destination state 'Fly' does not exist"},
    {"/layers/0/transitions/0/from", R"("Walk")", "source state 'Walk' does not exist"},
    {"/layers/0/transitions/0/conditions", "[]", "has neither conditions nor an exit time"},
    {"/layers/0/transitions/0/duration", "-1", "'duration' must be seconds >= 0"},
    {"/layers/0/defaultState", R"("Sleep")", "layer 'Base': default state 'Sleep' does not exist"},
    {"/layers/0/states/0/clip", R"("Nope")", "layer 'Base', state 'Idle': clip 'Nope'"},
    {"/layers/0/states/0/speed", "-2", "state 'Idle': 'speed' must be a number of at least 0"},
    {"/layers/0/states/1/name", R"("Idle")", "state 'Idle' is declared twice"},
    {"/layers/0/states/1/blendTree/parameter", R"("Run")", "blend parameter 'Run' must be a float"},
    {"/layers/0/states/1/blendTree/children/1/threshold", "0", "blend child 1: thresholds must rise"},
    {"/layers/0/states/0/blendTree", R"({"parameter": "Load", "children": []})", "needs either a 'clip' or a 'blendTree'"},
    {"/parameters/1/name", R"("Run")", "parameter 'Run': 'Run' is declared twice"},
    {"/parameters/0/type", R"("boolean")", "'type' must be one of float, int, bool, trigger"},
    {"/layers/0/stats", "[]", "unknown key 'stats' (a layer has name, weight, defaultState, states, machines, transitions)"},
    {"/layers", "[]", "'layers' must be a list of at least one layer"},
    // A controller of thousands of layers took seconds to load: at most 16.
    {"/layers",
     R"([{"name": "L0", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L1", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L2", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L3", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L4", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L5", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L6", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L7", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L8", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L9", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L10", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L11", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L12", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L13", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L14", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}, {"name": "L15", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]},)"
     R"({"name": "L16", "defaultState": "S", "states": [{"name": "S", "clip": "Hold"}]}])",
     "'layers' has 17 layers; a controller has at most 16"},
};

class AnimAssets : public AnimatorTest {
protected:
    // kSound names the clip `Hold` three times, once in `Idle` and twice in the blend tree. It has
    // to be in the library before a controller is added, or the missing clip would be an error of
    // its own.
    void SetUp() override { AddClip("Hold", HoldClip(1)); }
};

// Uses EXPECT throughout, so a row that fails doesn't hide the rows after it; the pointer and
// value printed with a failure tell which row it was.
TEST_F(AnimAssets, BrokenControllersNameWhatIsWrongAndWhere) {
    for (const BrokenController& c : kBrokenControllers) {
        // Parsed again for each row, so that one row's damage is gone before the next is applied.
        Json json = Json::parse(kSound);
        // Indexing with a JSON pointer replaces the value when the key exists and creates it when
        // it doesn't.
        json[Json::json_pointer(c.pointer)] = Json::parse(c.value);
        // A new string per row: text left from the row before can't satisfy the match.
        std::string error;
        EXPECT_FALSE(library().AddController("Broken", json, error)) << c.pointer << " = " << c.value;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.pointer << " = " << c.value;
    }
}

// Unlike the mistakes in the table, this one doesn't refuse the controller: AddController returns
// true, the message goes to the log instead of `error`, and the state is kept without the
// behaviour.
TEST_F(AnimAssets, AnUnknownBehaviourIsReportedWithFileAndStateAndLeftOut) {
    // Must be alive before AddController runs, as the message is logged during that call.
    test::LogCapture log;
    Json json = Json::parse(kSound);
    // The braces make a JSON list with one string, not a plain string.
    json["layers"][0]["states"][0]["behaviours"] = {"NoSuchBehaviour"};
    std::string error;
    // ASSERT, because the last check dereferences the controller that this call stores.
    ASSERT_TRUE(library().AddController("Sound", json, error)) << error;
    EXPECT_THAT(log.Text(), HasSubstr("controller 'Sound': layer 'Base', state 'Idle': unknown state behaviour "
                                      "'NoSuchBehaviour'"));
    EXPECT_TRUE(library().Controller("Sound")->layers()[0].states[0].behaviours.empty());
}

// Holds a whole clip document, where BrokenController holds an edit to a shared one.
struct BrokenClip {
    // Well-formed JSON in each case; the mistake lies in what it says. Text that doesn't parse is
    // covered by `Torn.json` further down.
    const char* json;
    const char* message;
};

// All cases share the name `Bad`, which appears in the message as the clip's name.
TEST_F(AnimAssets, BrokenClipsNameTheBoneAndKey) {
    // Keys and events are numbered from 0: with rotation times 0.5 then 0.2 the second key is at
    // fault, hence `rotation key 1`. A missing length and a length of 0 share one message. The two
    // event rows with a method differ in time: 1.5 lies past the 1 s clip and is reported as such,
    // while 0.5 is in range, so the unknown method is what is left to report.
    const BrokenClip cases[] = {
        {R"({"bones": {}})", "'length' must be a number of seconds above 0"},
        {R"({"length": 0, "bones": {}})", "'length' must be a number of seconds above 0"},
        {R"({"length": 1, "loop": "yes", "bones": {}})", "'loop' must be true or false"},
        {R"({"length": 1, "interpolation": "cubic", "bones": {}})", "'interpolation' must be \"linear\" or \"smooth\""},
        {R"({"length": 1, "bones": {"Arm": {"rotation": [[0.5, [0, 0, 0]], [0.2, [10, 0, 0]]]}}})",
         "clip 'Bad': bone 'Arm': rotation key 1: time 0.2 does not come after 0.5"},
        {R"({"length": 1, "bones": {"Arm": {"rotation": [[0, [0, 0]]]}}})",
         "bone 'Arm': rotation key 0: expected a list of 3 numbers"},
        {R"({"length": 1, "bones": {"Arm": {"position": [[1.5, [0, 0, 0]]]}}})",
         "bone 'Arm': position key 0: time 1.5 is outside the clip's 0 to 1 s"},
        {R"({"length": 1, "bones": {"Arm": {"scale": [[0, [1, 1, 1]]]}}})", "bone 'Arm': unknown key 'scale'"},
        {R"({"length": 1, "bones": {"Arm": {}}})", "bone 'Arm': has neither \"rotation\" nor \"position\" keys"},
        {R"({"length": 1, "bones": {}, "sounds": []})", "unknown key 'sounds'"},
        {R"({"length": 1, "bones": {}, "events": {}})", "'events' must be a list"},
        {R"({"length": 1, "bones": {}, "events": [{"time": 0.5}]})", "event 0: must be {\"time\""},
        {R"({"length": 1, "bones": {}, "events": [{"time": 1.5, "method": "Counter.Count"}]})",
         "event 0: time 1.5 is outside the clip's 0 to 1 s"},
        {R"({"length": 1, "bones": {}, "events": [{"time": 0.5, "method": "Nobody.Nothing"}]})",
         "event 0: unknown method 'Nobody.Nothing'"},
    };
    for (const BrokenClip& c : cases) {
        std::string error;
        EXPECT_FALSE(library().AddClip("Bad", Json::parse(c.json), error)) << c.json;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.json;
    }
}

// Controllers and clips read from a folder: failures name the file; a reload reads edits.
class AnimAssetFiles : public AnimatorTest {
protected:
    // The library looks for `clips/<name>.json` and `controllers/<name>.json` under the root, so
    // both folders are made here for Write to fill.
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // in separate processes don't share files.
        root = std::filesystem::temp_directory_path() /
               ("stairrun-anim-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown; its leftover files could otherwise be
        // loaded here.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "clips");
        std::filesystem::create_directories(root / "controllers");
        library().SetRoot(root);
    }
    // GoogleTest calls this after a failed ASSERT too, so the folder doesn't outlive a failing
    // test.
    void TearDown() override { std::filesystem::remove_all(root); }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the next library call. Opening it truncates, so writing the same name twice replaces
    // the file. The folder must already exist, as a stream doesn't create one.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }

    // Also used to build the full paths expected in the log.
    std::filesystem::path root;
};

// Covers three kinds of failure: a controller whose clip is missing, a clip cut off in the middle
// of its JSON, and a controller with no file.
TEST_F(AnimAssetFiles, AFailedFileIsReportedOnceWithItsPath) {
    test::LogCapture log;
    Write("controllers/Hero.json", R"({"layers": [{"name": "Base", "defaultState": "Idle",
                                      "states": [{"name": "Idle", "clip": "Missing"}]}]})");
    Write("clips/Torn.json", R"({"length": 1, "bones": )");
    EXPECT_EQ(library().Controller("Hero"), nullptr);
    // Asked a second time on purpose: the answer is still null, but the failure must not be logged
    // again. The count at the end depends on this.
    EXPECT_EQ(library().Controller("Hero"), nullptr);
    EXPECT_EQ(library().Clip("Torn"), nullptr);
    EXPECT_EQ(library().Controller("Nobody"), nullptr);
    const std::string text = log.Text();
    // The message nests from the outside in: controller file, layer and state, clip name, then the
    // clip file that couldn't be read.
    EXPECT_THAT(text, HasSubstr((root / "controllers/Hero.json").string() +
                                ": layer 'Base', state 'Idle': clip 'Missing': " +
                                (root / "clips/Missing.json").string() + ": cannot read the file"));
    // Checks just the path, so the parser's own wording is free to change.
    EXPECT_THAT(text, HasSubstr((root / "clips/Torn.json").string()));
    EXPECT_THAT(text, HasSubstr((root / "controllers/Nobody.json").string() + ": cannot read the file"));
    // One line each for `Hero`, `Torn` and `Nobody`. The missing clip is part of Hero's line and
    // has none of its own.
    EXPECT_EQ(log.lines().size(), 3u) << text;
}

// The clip's value tells which version of the file is in use: the bone's x is 1 for the first text
// and 4 for the edited one.
TEST_F(AnimAssetFiles, EditedFilesShowAfterASceneReload) {
    Write("clips/Pose.json", HoldClip(1).dump());
    Write("controllers/Hero.json", R"({"layers": [{"name": "Base", "defaultState": "Idle",
                                      "states": [{"name": "Idle", "clip": "Pose"}]}]})");
    MakeRig("Hero");
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 1);

    // Changes the file while the clip is loaded; the next frame must still show 1, since a loaded
    // clip isn't read again within the scene.
    Write("clips/Pose.json", HoldClip(4).dump());
    Frames(1);
    EXPECT_FLOAT_EQ(BoneX(), 1) << "read once, then kept";

    // Only asks for the load, so a frame has to run before the second MakeRig; a rig made earlier
    // would belong to the scene that is about to go.
    engine.LoadScene(0);
    Frames(1);  // the reload happens at the end of this frame
    MakeRig("Hero");
    Frames(1);
    // 4 shows that the clip was read from disk again after the reload.
    EXPECT_FLOAT_EQ(BoneX(), 4);
}

}  // namespace

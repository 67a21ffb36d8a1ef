#pragma once
// An animator controller: parameters, layers of states with their motions, the transitions
// between states, and the behaviours attached to states. It is shared, read-only data; each
// Animator keeps its own parameter values and playback. File form: content/anim/README.md.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/state_behaviour.h"
#include "platform/core/fields.h"

namespace platform {

// The identifier of a parameter or state name, the same in every controller (FNV-1a of the
// name's bytes), so game code derives its identifiers once from the names.
int AnimatorHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr const char* names[] = {"float", "int", "bool", "trigger"};
};

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bools; triggers start unset
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a transition. A trigger passes while it is set (If).
struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;  // compared with float and int parameters
};

struct AnimatorTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // Normalised time of the source state from which the transition may fire. A looping
    // source passes it once per cycle (at exitTime, exitTime + 1, ...). [Limits: >= 0]
    float exitTime = 1;
    float duration = 0;  // cross-fade [Units: s] [Limits: >= 0; 0 switches at once]
    float offset = 0;    // normalised time at which the destination starts [Limits: 0..1]
};

// A clip as a controller uses it: which of the controller's bone slots each track drives.
struct BoundClip {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> trackSlots;  // per track of the clip
};

// What a state plays: one clip, or a one-dimensional blend over a float parameter between
// clips placed at thresholds.
struct AnimatorMotion {
    struct Child {
        float threshold = 0;  // rising strictly from child to child
        BoundClip clip;
    };
    BoundClip clip;            // when not a blend tree
    int blendParameter = -1;   // parameter index; -1 for a single clip
    std::vector<Child> children;
    bool isBlendTree() const { return blendParameter >= 0; }
};

struct AnimatorState {
    std::string name;       // full path: "GetUp.GetUpFromBelly" inside machine "GetUp"
    std::string shortName;  // "GetUpFromBelly"
    int fullPathHash = 0;
    int shortNameHash = 0;
    AnimatorMotion motion;
    float speed = 1;  // playback rate [Limits: >= 0]
    std::vector<AnimatorTransition> transitions;  // checked in file order
    std::vector<std::string> behaviourNames;
    std::vector<StateBehaviourRegistry::Factory> behaviours;
};

struct AnimatorLayer {
    std::string name;
    // How much the layer overrides the layers below it, on the bones its clips animate.
    // The first layer always counts fully. [Limits: 0..1]
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // checked before a state's own
};

// A bone that some clip of the controller animates, and which of its channels.
struct BoneSlot {
    std::string bone;
    bool rotation = false;
    bool position = false;
};

class AnimatorController {
public:
    // Finds a clip by name for the controller being loaded; null with a message if it fails.
    using ClipSource = std::function<std::shared_ptr<const AnimationClip>(const std::string& name, std::string& error)>;

    // Builds a controller from its file form. A fatal problem returns null with a message
    // naming `file` and the layer, state or transition. A behaviour name that no class has
    // registered is reported with the file and state and left out.
    static std::shared_ptr<const AnimatorController> Parse(const Json& json, std::string name, std::string file,
                                                           const ClipSource& clips, std::string& error);

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    const std::vector<BoneSlot>& bones() const { return bones_; }

    // Index of the parameter with this identifier, or -1.
    int FindParameter(int hash) const;
    // Index of the state whose full path or short name has this identifier, or -1. Full
    // paths win; a short name shared by several states finds none.
    int FindState(int layer, int hash) const;
    // "Run, HangCount, Jump" for messages.
    std::string ParameterNames() const;

private:
    friend class ControllerParser;
    std::string name_;
    std::string file_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::vector<BoneSlot> bones_;
};

}  // namespace platform

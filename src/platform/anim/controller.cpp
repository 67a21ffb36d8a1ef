/*
 * Builds an AnimatorController from JSON and looks up its parameters and states by name hash.
 * AnimatorController::Parse creates the object and hands it to ControllerParser, which reads
 * parameters first and then the layers one by one; within a layer, states come before the default
 * state and the transitions. That order lets names be resolved to indices as they are read, so
 * blend trees, conditions and transitions hold indices instead of strings. Clips come from the
 * caller's ClipSource, and their bones are gathered into one slot table for the whole controller.
 * The first failure ends the parse with a message that says where it happened.
 */
#include "platform/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

#include "platform/core/content_limits.h"
#include "platform/core/log.h"

namespace platform {

// Mixes in one byte at a time, so the order of the characters matters and upper and lower case
// give different hashes. Two names can share a hash, which is why ParseParameters checks for it.
int AnimatorHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast to uint8_t keeps a byte above 127 from being sign-extended where char is
        // signed, which would give another hash on another platform. The arithmetic is unsigned,
        // so overflow wraps as intended.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Returns an index into parameters_, the same kind of index that blend trees and conditions store,
// or -1 when no hash matches. ParseParameters refuses equal hashes, so the first match is the sole
// one.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

// Accepts the hash of a full path or of a short name. A full path match wins at once, while a
// short name counts when exactly one state in the layer has it. With "Ground.Idle" and "Air.Idle",
// the hash of "Idle" gives -1 because it is ambiguous; if "Ground.Run" is the one state called
// Run, the hash of "Run" finds it. A layer index out of range also gives -1.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const std::vector<AnimatorState>& states = layers_[static_cast<size_t>(layer)].states;
    int byShortName = -1;
    int shortNameMatches = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].fullPathHash == hash) return static_cast<int>(i);
        if (states[i].shortNameHash == hash) {
            byShortName = static_cast<int>(i);
            ++shortNameMatches;
        }
    }
    return shortNameMatches == 1 ? byShortName : -1;
}

std::string AnimatorController::ParameterNames() const {
    std::string names;
    for (const AnimatorParameter& p : parameters_) names += (names.empty() ? "" : ", ") + p.name;
    return names.empty() ? std::string("none") : names;
}

// Fills one controller and holds references to it, to the clip source and to the error string, so
// the three must outlive the parser. Use an instance for a single Parse: after a failure where_
// still names the place that failed and the controller is half filled.
class ControllerParser {
public:
    ControllerParser(AnimatorController& out, const AnimatorController::ClipSource& clips, std::string& error)
        : out_(out), clips_(clips), error_(error) {}

    bool Parse(const Json& json) {
        if (!json.is_object()) return Fail("a controller must be an object, got " + DescribeJson(json));
        if (!CheckKeys(json, {"parameters", "layers"}, "a controller")) return false;
        // Parameters are optional but must be read before the layers, since blend trees and
        // conditions look them up while they are parsed. The order of the two keys in the file
        // does not matter.
        if (const auto it = json.find("parameters"); it != json.end() && !ParseParameters(*it)) return false;
        const auto layers = json.find("layers");
        if (layers == json.end() || !layers->is_array() || layers->empty()) {
            return Fail("'layers' must be a list of at least one layer");
        }
        if (layers->size() > kMaxLayersPerController) {
            return Fail(Concat("'layers' has ", layers->size(), " layers; a controller has at most ", kMaxLayersPerController));
        }
        for (size_t i = 0; i < layers->size(); ++i) {
            if (!ParseLayer((*layers)[i], i)) return false;
        }
        return true;
    }

private:
    // ---- parameters ----

    bool ParseParameters(const Json& json) {
        if (!json.is_array()) return Fail("'parameters' must be a list, got " + DescribeJson(json));
        for (size_t i = 0; i < json.size(); ++i) {
            // The index identifies the entry until its name has been read; ParseParameter then
            // replaces it with the name.
            where_ = Concat("parameter ", i);
            AnimatorParameter parameter;
            if (!ParseParameter(json[i], parameter)) return false;
            // The comparison is by hash because later lookups have nothing else to go by. Two
            // different names with one hash would make the second unreachable.
            if (out_.FindParameter(parameter.hash) >= 0) {
                return Fail("'" + parameter.name + "' is declared twice (or its identifier collides)");
            }
            out_.parameters_.push_back(std::move(parameter));
        }
        // Cleared so that a later complaint about the list of layers is not blamed on the last
        // parameter.
        where_.clear();
        return true;
    }

    bool ParseParameter(const Json& json, AnimatorParameter& out) {
        if (!json.is_object()) return Fail("expected an object {name, type, default}, got " + DescribeJson(json));
        if (!CheckKeys(json, {"name", "type", "default"}, "a parameter")) return false;
        if (!ReadName(json, out.name)) return false;
        where_ = "parameter '" + out.name + "'";
        out.hash = AnimatorHash(out.name);
        const auto type = json.find("type");
        const std::string typeName = type != json.end() && type->is_string() ? type->get<std::string>() : "";
        const auto& names = EnumNames<AnimatorParameterType>::names;
        const auto found = std::find_if(std::begin(names), std::end(names), [&](const char* n) { return typeName == n; });
        if (found == std::end(names)) return Fail("'type' must be one of float, int, bool, trigger");
        // The position in the name table becomes the enum value, so the table must list the names
        // in the order of the enumerators, counted from 0.
        out.type = static_cast<AnimatorParameterType>(found - std::begin(names));
        const auto value = json.find("default");
        // Without a default the value from AnimatorParameter's own initialisation stays. Below,
        // the JSON type must fit the declared type: an int given as 2.0 is refused, because that
        // is stored as a floating-point number.
        if (value == json.end()) return true;
        switch (out.type) {
            case AnimatorParameterType::Float:
                if (!value->is_number()) return Fail("'default' of a float must be a number");
                out.defaultFloat = value->get<float>();
                return true;
            case AnimatorParameterType::Int:
                if (!value->is_number_integer()) return Fail("'default' of an int must be a whole number");
                out.defaultInt = value->get<int>();
                return true;
            case AnimatorParameterType::Bool:
                if (!value->is_boolean()) return Fail("'default' of a bool must be true or false");
                out.defaultBool = value->get<bool>();
                return true;
            // Reached when the key is present at all, so even "default": false is refused for a
            // trigger.
            case AnimatorParameterType::Trigger: return Fail("a trigger has no default: it starts unset");
        }
        return true;
    }

    // ---- layers and states ----

    bool ParseLayer(const Json& json, size_t index) {
        where_ = Concat("layer ", index);
        if (!json.is_object()) return Fail("expected an object, got " + DescribeJson(json));
        if (!CheckKeys(json, {"name", "weight", "defaultState", "states", "machines", "transitions"}, "a layer")) {
            return false;
        }
        AnimatorLayer layer;
        if (!ReadName(json, layer.name)) return false;
        where_ = "layer '" + layer.name + "'";
        if (const auto it = json.find("weight"); it != json.end()) {
            if (!it->is_number() || it->get<float>() < 0 || it->get<float>() > 1) {
                return Fail("'weight' must be a number from 0 to 1");
            }
            layer.weight = it->get<float>();
        }
        // The layer itself is the root machine. Its empty prefix leaves the names of its direct
        // states bare, so their full path hash and short name hash are equal.
        if (!ParseMachine(json, "", layer)) return false;
        where_ = "layer '" + layer.name + "'";
        // Tested after the whole tree has been read, so a layer whose states all sit inside
        // machines is accepted.
        if (layer.states.empty()) return Fail("has no states");
        const auto defaultState = json.find("defaultState");
        if (defaultState == json.end() || !defaultState->is_string()) {
            return Fail("'defaultState' must name the state the layer starts in");
        }
        // Needs the full name: a start state Idle inside the machine Combat is written
        // "Combat.Idle".
        layer.defaultState = FindStateByName(layer, defaultState->get<std::string>());
        if (layer.defaultState < 0) return Fail("default state '" + defaultState->get<std::string>() + "' does not exist");
        // Transitions come last because either end may name a state anywhere in the layer,
        // including one inside a machine. They are stored as indices into layer.states, so the
        // list must not be reordered or shortened afterwards.
        if (const auto it = json.find("transitions"); it != json.end() && !ParseTransitions(*it, layer)) return false;
        out_.layers_.push_back(std::move(layer));
        where_.clear();
        return true;
    }

    // The states of a layer or sub-state machine, depth first; a machine's states are named
    // "Machine.State".
    bool ParseMachine(const Json& json, const std::string& prefix, AnimatorLayer& layer) {
        if (const auto states = json.find("states"); states != json.end()) {
            if (!states->is_array()) return Fail("'states' must be a list");
            for (const Json& stateJson : *states) {
                AnimatorState state;
                if (!ParseState(stateJson, prefix, state)) return false;
                // Full names are compared, so two machines may each have an Idle. A state directly
                // in the layer called "Combat.Idle" would clash with Idle in the machine Combat,
                // since a name may contain dots.
                if (FindStateByName(layer, state.name) >= 0) return Fail("state '" + state.name + "' is declared twice");
                layer.states.push_back(std::move(state));
            }
        }
        if (const auto machines = json.find("machines"); machines != json.end()) {
            if (!machines->is_array()) return Fail("'machines' must be a list");
            for (const Json& machine : *machines) {
                if (!machine.is_object()) return Fail("a machine must be an object, got " + DescribeJson(machine));
                if (!CheckKeys(machine, {"name", "states", "machines"}, "a state machine")) return false;
                std::string name;
                if (!ReadName(machine, name)) return false;
                // The prefix grows with the depth: a state Kick in the machine Air inside Combat
                // becomes "Combat.Air.Kick". The states go into the layer's one flat list, so the
                // nesting survives in the names alone.
                if (!ParseMachine(machine, prefix + name + ".", layer)) return false;
            }
        }
        return true;
    }

    bool ParseState(const Json& json, const std::string& prefix, AnimatorState& state) {
        if (!json.is_object()) return Fail("a state must be an object, got " + DescribeJson(json));
        if (!CheckKeys(json, {"name", "clip", "blendTree", "speed", "behaviours"}, "a state")) return false;
        if (!ReadName(json, state.shortName)) return false;
        state.name = prefix + state.shortName;
        state.fullPathHash = AnimatorHash(state.name);
        state.shortNameHash = AnimatorHash(state.shortName);
        // Saved because the state is added to where_ for the messages below. It is put back on
        // success; on failure the message has already been built and parsing stops.
        const std::string layerWhere = where_;
        where_ += ", state '" + state.name + "'";
        if (const auto it = json.find("speed"); it != json.end()) {
            if (!it->is_number() || it->get<float>() < 0) return Fail("'speed' must be a number of at least 0");
            state.speed = it->get<float>();
        }
        if (!ParseMotion(json, state.motion)) return false;
        if (const auto it = json.find("behaviours"); it != json.end() && !ParseBehaviours(*it, state)) return false;
        where_ = layerWhere;
        return true;
    }

    bool ParseMotion(const Json& json, AnimatorMotion& motion) {
        const auto clip = json.find("clip");
        const auto tree = json.find("blendTree");
        // Both sides say whether a key is missing. They are equal when both are present or both
        // are absent, and either case is an error.
        if ((clip == json.end()) == (tree == json.end())) return Fail("needs either a 'clip' or a 'blendTree'");
        if (clip != json.end()) {
            if (!clip->is_string()) return Fail("'clip' must be a clip name");
            return BindClip(clip->get<std::string>(), motion.clip);
        }
        return ParseBlendTree(*tree, motion);
    }

    bool ParseBlendTree(const Json& json, AnimatorMotion& motion) {
        if (!json.is_object()) return Fail("'blendTree' must be an object {parameter, children}");
        if (!CheckKeys(json, {"parameter", "children"}, "a blend tree")) return false;
        const auto parameter = json.find("parameter");
        if (parameter == json.end() || !parameter->is_string()) return Fail("the blend tree needs a 'parameter'");
        // Goes through the same hash lookup as the rest of the controller, and the name is not
        // kept. An index of 0 or more is valid here because parameters_ is complete by now.
        motion.blendParameter = out_.FindParameter(AnimatorHash(parameter->get<std::string>()));
        if (motion.blendParameter < 0) return Fail(UnknownParameter(parameter->get<std::string>()));
        if (out_.parameters_[static_cast<size_t>(motion.blendParameter)].type != AnimatorParameterType::Float) {
            return Fail("blend parameter '" + parameter->get<std::string>() + "' must be a float");
        }
        const auto children = json.find("children");
        if (children == json.end() || !children->is_array() || children->empty()) {
            return Fail("the blend tree needs a list of 'children' [{threshold, clip}]");
        }
        for (size_t i = 0; i < children->size(); ++i) {
            const Json& childJson = (*children)[i];
            AnimatorMotion::Child child;
            // The contains() tests must come first: [] on a const JSON object requires the key to
            // exist. Short-circuiting keeps the later tests from running without it.
            if (!childJson.is_object() || !childJson.contains("threshold") || !childJson["threshold"].is_number() ||
                !childJson.contains("clip") || !childJson["clip"].is_string()) {
                return Fail(Concat("blend child ", i, ": expected {threshold: number, clip: name}"));
            }
            child.threshold = childJson["threshold"].get<float>();
            // Strictly rising thresholds keep the children sorted with a gap above zero between
            // neighbours. 0, 0.5, 1 passes, while 0, 0.5, 0.5 fails on child 2.
            if (!motion.children.empty() && child.threshold <= motion.children.back().threshold) {
                return Fail(Concat("blend child ", i, ": thresholds must rise from child to child"));
            }
            if (!BindClip(childJson["clip"].get<std::string>(), child.clip)) return false;
            motion.children.push_back(std::move(child));
        }
        return true;
    }

    bool ParseBehaviours(const Json& json, AnimatorState& state) {
        if (!json.is_array()) return Fail("'behaviours' must be a list of behaviour class names");
        for (const Json& name : json) {
            if (!name.is_string()) return Fail("'behaviours' must be a list of behaviour class names");
            const auto factory = StateBehaviourRegistry::Instance().Find(name.get<std::string>());
            if (!factory) {
                // The state still plays; only the game code hooked to it is missing.
                Log::Error(Concat(out_.file_, ": ", where_, ": unknown state behaviour '", name.get<std::string>(),
                                  "' (left out; is its class registered?)"));
                continue;
            }
            // Names and factories are added together and an unknown class is added to neither, so
            // both lists keep the same length and order.
            state.behaviourNames.push_back(name.get<std::string>());
            state.behaviours.push_back(factory);
        }
        return true;
    }

    // Resolves a clip by name and links its tracks to the controller's bones: trackSlots[i] is the
    // slot of the clip's track i. If a first clip moves Hips and Leg, they get slots 0 and 1; a
    // second one with Leg and Head then gets 1 and 2, and the table has three bones.
    bool BindClip(const std::string& name, BoundClip& out) {
        std::string message;
        out.clip = clips_(name, message);
        if (!out.clip) return Fail("clip '" + name + "': " + message);
        for (const AnimationClip::Track& track : out.clip->tracks()) {
            const int slot = SlotFor(track.bone);
            // The reference is taken after SlotFor has returned, because adding a bone can move
            // the vector's storage.
            BoneSlot& bone = out_.bones_[static_cast<size_t>(slot)];
            // The flags add up over the clips bound so far: once one clip rotates a bone its slot
            // stays marked as rotated, even if later clips just move it.
            bone.rotation = bone.rotation || !track.rotation.empty();
            bone.position = bone.position || !track.position.empty();
            out.trackSlots.push_back(slot);
        }
        return true;
    }

    // Finds the bone's slot or appends a new one. Slots are handed out in order of first use and
    // are not removed here, so indices stored earlier in trackSlots stay valid.
    int SlotFor(const std::string& bone) {
        for (size_t i = 0; i < out_.bones_.size(); ++i) {
            if (out_.bones_[i].bone == bone) return static_cast<int>(i);
        }
        out_.bones_.push_back({bone, false, false});
        return static_cast<int>(out_.bones_.size()) - 1;
    }

    // ---- transitions ----

    bool ParseTransitions(const Json& json, AnimatorLayer& layer) {
        if (!json.is_array()) return Fail("'transitions' must be a list");
        const std::string layerWhere = where_;
        for (size_t i = 0; i < json.size(); ++i) {
            // Rebuilt from the saved text for each transition, because ParseTransition appends the
            // two state names. A message then reads like: layer 'Base', transition 2 (Idle ->
            // Run): 'duration' must be seconds >= 0.
            where_ = Concat(layerWhere, ", transition ", i);
            AnimatorTransition transition;
            int from = -1;
            if (!ParseTransition(json[i], layer, transition, from)) return false;
            // ParseTransition has already refused unknown source names, so a negative index here
            // means "*". Both lists keep the order of the file.
            if (from < 0) {
                layer.anyStateTransitions.push_back(std::move(transition));
            } else {
                layer.states[static_cast<size_t>(from)].transitions.push_back(std::move(transition));
            }
        }
        where_ = layerWhere;
        return true;
    }

    // `from` is the source state's index, or -1 for a transition from any state ("*").
    bool ParseTransition(const Json& json, const AnimatorLayer& layer, AnimatorTransition& out, int& from) {
        if (!json.is_object()) return Fail("expected an object, got " + DescribeJson(json));
        if (!CheckKeys(json, {"from", "to", "conditions", "exitTime", "duration", "offset"}, "a transition")) {
            return false;
        }
        const auto fromIt = json.find("from");
        const auto toIt = json.find("to");
        if (fromIt == json.end() || !fromIt->is_string() || toIt == json.end() || !toIt->is_string()) {
            return Fail("needs 'from' (a state, or \"*\" for any state) and 'to' (a state)");
        }
        const std::string fromName = fromIt->get<std::string>();
        const std::string toName = toIt->get<std::string>();
        where_ += " (" + fromName + " -> " + toName + ")";
        from = fromName == "*" ? -1 : FindStateByName(layer, fromName);
        // FindStateByName also gives -1 for a missing state, so the name is tested again to tell
        // that from "*".
        if (fromName != "*" && from < 0) return Fail("source state '" + fromName + "' does not exist");
        out.destination = FindStateByName(layer, toName);
        if (out.destination < 0) return Fail("destination state '" + toName + "' does not exist");
        if (!ReadTiming(json, out)) return false;
        if (const auto it = json.find("conditions"); it != json.end()) {
            if (!it->is_array()) return Fail("'conditions' must be a list");
            for (const Json& conditionJson : *it) {
                AnimatorCondition condition;
                if (!ParseCondition(conditionJson, condition)) return false;
                out.conditions.push_back(condition);
            }
        }
        if (out.conditions.empty() && !out.hasExitTime) {
            return Fail("has neither conditions nor an exit time, so it would fire at once every time");
        }
        return true;
    }

    // Missing keys leave the transition's defaults. The separate hasExitTime flag is needed
    // because 0 is a valid exit time. The exit time has no upper bound, so 1.5, one and a half
    // play-throughs, is accepted, while the offset stops at 1.
    bool ReadTiming(const Json& json, AnimatorTransition& out) {
        if (const auto it = json.find("exitTime"); it != json.end()) {
            if (!it->is_number() || it->get<float>() < 0) return Fail("'exitTime' must be a normalised time >= 0");
            out.hasExitTime = true;
            out.exitTime = it->get<float>();
        }
        if (const auto it = json.find("duration"); it != json.end()) {
            if (!it->is_number() || it->get<float>() < 0) return Fail("'duration' must be seconds >= 0");
            out.duration = it->get<float>();
        }
        if (const auto it = json.find("offset"); it != json.end()) {
            if (!it->is_number() || it->get<float>() < 0 || it->get<float>() > 1) {
                return Fail("'offset' must be a normalised time from 0 to 1");
            }
            out.offset = it->get<float>();
        }
        return true;
    }

    bool ParseCondition(const Json& json, AnimatorCondition& out) {
        if (!json.is_object() || !json.contains("parameter") || !json["parameter"].is_string()) {
            return Fail("a condition must be an object naming its 'parameter', got " + DescribeJson(json));
        }
        const std::string name = json["parameter"].get<std::string>();
        out.parameter = out_.FindParameter(AnimatorHash(name));
        if (out.parameter < 0) return Fail(UnknownParameter(name));
        const AnimatorParameter& parameter = out_.parameters_[static_cast<size_t>(out.parameter)];
        const std::string at = "condition on '" + name + "': ";
        std::vector<std::string> operators;
        // Whatever is not "parameter" counts as an operator, so a misspelt key is caught by the
        // operator checks below and CheckKeys is not needed here.
        for (const auto& [key, value] : json.items()) {
            if (key != "parameter") operators.push_back(key);
        }
        // Handled before the operator count, because a trigger takes no operator while the other
        // types need exactly one.
        if (parameter.type == AnimatorParameterType::Trigger) {
            if (!operators.empty()) return Fail(at + "a trigger is tested by naming it alone");
            out.mode = ConditionMode::If;
            return true;
        }
        if (operators.size() != 1) return Fail(at + "needs exactly one of " + OperatorsOf(parameter.type));
        const std::string& op = operators.front();
        const Json& value = json[op];
        if (parameter.type == AnimatorParameterType::Bool) {
            if (op != "equals" || !value.is_boolean()) return Fail(at + "a bool is tested with \"equals\": true or false");
            // The expected value is folded into the mode: "equals": true becomes If and "equals":
            // false becomes IfNot. The threshold is left alone.
            out.mode = value.get<bool>() ? ConditionMode::If : ConditionMode::IfNot;
            return true;
        }
        const bool isInt = parameter.type == AnimatorParameterType::Int;
        const bool allowed = op == "greater" || op == "less" || (isInt && (op == "equals" || op == "notEquals"));
        if (!allowed) return Fail(at + "'" + op + "' is not a test of a " + (isInt ? "int" : "float") + "; use " +
                                  OperatorsOf(parameter.type));
        if (isInt ? !value.is_number_integer() : !value.is_number()) {
            return Fail(at + "'" + op + "' needs " + (isInt ? "a whole number" : "a number"));
        }
        out.threshold = value.get<float>();
        // Just four names pass the check above, so the last branch can be nothing but "notEquals".
        // A new operator needs a branch here as well as in that check.
        out.mode = op == "greater" ? ConditionMode::Greater
                   : op == "less"  ? ConditionMode::Less
                   : op == "equals" ? ConditionMode::Equals
                                    : ConditionMode::NotEqual;
        return true;
    }

    static std::string OperatorsOf(AnimatorParameterType type) {
        return type == AnimatorParameterType::Int ? "\"greater\", \"less\", \"equals\" or \"notEquals\""
                                                  : "\"greater\" or \"less\"";
    }

    // ---- helpers ----

    static int FindStateByName(const AnimatorLayer& layer, const std::string& name) {
        for (size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    std::string UnknownParameter(const std::string& name) const {
        return "unknown parameter '" + name + "' (parameters: " + out_.ParameterNames() + ")";
    }

    bool ReadName(const Json& json, std::string& out) {
        const auto it = json.find("name");
        if (it == json.end() || !it->is_string() || it->get<std::string>().empty()) {
            return Fail("needs a non-empty 'name'");
        }
        out = it->get<std::string>();
        return true;
    }

    // Expects an object, which callers make sure of first. It guards the optional keys: without it
    // a misspelt "durration" would be ignored and the default used. The word in what names the
    // kind of object in the message.
    bool CheckKeys(const Json& json, std::initializer_list<const char*> keys, const char* what) {
        for (const auto& item : json.items()) {
            const std::string& key = item.key();
            if (std::find_if(keys.begin(), keys.end(), [&key](const char* k) { return key == k; }) != keys.end()) {
                continue;
            }
            std::string known;
            for (const char* k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
            return Fail(Concat("unknown key '", key, "' (", what, " has ", known, ")"));
        }
        return true;
    }

    // Returns false so that a caller can report and leave in one statement. The text is made of
    // the file, the place in where_ if there is one, and the message. It overwrites error_, so it
    // should be called once, where the problem is found.
    bool Fail(const std::string& message) {
        error_ = out_.file_ + ": " + (where_.empty() ? "" : where_ + ": ") + message;
        return false;
    }

    AnimatorController& out_;
    const AnimatorController::ClipSource& clips_;
    std::string& error_;
    // The place being read, as shown in messages. Functions that extend it restore or clear it
    // when they succeed.
    std::string where_;
};

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& json, std::string name,
                                                                    std::string file, const ClipSource& clips,
                                                                    std::string& error) {
    auto controller = std::make_shared<AnimatorController>();
    controller->name_ = std::move(name);
    // Must be set before parsing starts, since Fail and the log line for unknown behaviours read
    // file_.
    controller->file_ = std::move(file);
    ControllerParser parser(*controller, clips, error);
    // On failure the half-filled controller is released here and the caller gets nullptr, with the
    // reason in error. On success it is handed out as a pointer to const, so holders share one
    // controller that they cannot change through it.
    if (!parser.Parse(json)) return nullptr;
    return controller;
}

}  // namespace platform

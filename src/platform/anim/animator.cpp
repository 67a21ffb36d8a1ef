/*
 * Ties an animator to its controller and rig, and answers the calls that read or steer playback.
 * Setting a controller only marks a change: the next call that needs it goes through EnsureBound
 * to Bind, which rebuilds parameters, layers, behaviours and bones together so that their indices
 * match the controller's. Parameter calls turn an identifier into such an index through
 * ParameterIndex. Play leaves a request in its layer, while the state queries report the playback
 * the layer holds. The bone lookups search the rig itself and need no controller.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <unordered_map>

#include "platform/anim/animation_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {
namespace {

// Names behind identifiers, so a message about an identifier can say which name it was.
std::unordered_map<int, std::string>& KnownNames() {
    static std::unordered_map<int, std::string> names;
    return names;
}

// Only names that passed through StringToHash are known here; another identifier is shown as its
// number, such as #42.
std::string NameOfHash(int hash) {
    const auto it = KnownNames().find(hash);
    return it != KnownNames().end() ? "'" + it->second + "'" : Concat("#", hash);
}

const char* ParameterTypeName(AnimatorParameterType type) {
    return EnumNames<AnimatorParameterType>::names[static_cast<int>(type)];
}

}  // namespace

REGISTER_COMPONENT(Animator);

Animator::Animator() = default;

Animator::~Animator() {
    if (system_) system_->Unregister(this);
}

int Animator::StringToHash(std::string_view name) {
    const int hash = AnimatorHash(name);
    auto& names = KnownNames();
    // The first name seen for a hash is kept, so if two names collide, messages show the earlier
    // one.
    if (names.find(hash) == names.end()) names.emplace(hash, std::string(name));
    return hash;
}

void Animator::OnEnable() { Engine::Current().Module<AnimationSystem>().Register(this); }

void Animator::OnDisable() {
    if (system_) system_->Unregister(this);
}

// ---- controller and binding ----

void Animator::SetController(std::string name) {
    controllerName_ = std::move(name);
    // Bind prefers an assigned controller to a named one, so it has to go for the name to count.
    assignedController_ = nullptr;
    needsBind_ = true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    assignedController_ = std::move(controller);
    needsBind_ = true;
}

const AnimatorController* Animator::controller() {
    EnsureBound();
    return controller_.get();
}

bool Animator::EnsureBound() {
    // A behaviour that switches controller mid-evaluation takes effect at the next one.
    if (needsBind_ && !evaluating_) Bind();
    return controller_ != nullptr;
}

void Animator::Bind() {
    // Cleared before the outcome is known: a controller that cannot be found is tried once per
    // change, not again at each call.
    needsBind_ = false;
    controller_ = assignedController_;
    if (!controller_ && Engine::HasCurrent()) {
        if (controllerName_.empty()) {
            Log::Error(DescribeSelf() + ": no controller is set");
        } else {
            controller_ = Engine::Current().Module<AnimationSystem>().library().Controller(controllerName_);
        }
    }
    // Cleared before the null check, so a failed bind leaves nothing of the previous controller
    // behind. A successful one also starts over: parameters return to their defaults, and playback
    // and waiting Play requests are dropped.
    parameters_.clear();
    layers_.clear();
    behaviours_.clear();
    bones_.clear();
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters()) {
        ParameterValue value;
        value.f = p.defaultFloat;
        value.i = p.defaultInt;
        value.b = p.defaultBool;
        parameters_.push_back(value);
    }
    layers_.resize(controller_->layers().size());
    MakeBehaviours();
    BindBones();
}

// Runs the factories anew for each binding and files the results by layer, then by state, in the
// controller's order.
void Animator::MakeBehaviours() {
    for (const AnimatorLayer& layer : controller_->layers()) {
        auto& perState = behaviours_.emplace_back(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            for (const auto factory : layer.states[s].behaviours) perState[s].push_back(factory());
        }
    }
}

namespace {
// Depth first below `root`, in child order, until `visit` returns true. Another character
// carried along (an enemy hanging on a bone) has its own animator and bones of the same
// names: its subtree is not walked.
template <class Visit>
Transform* WalkRig(const Transform& root, Visit visit) {
    // The stack is popped from the back, so children go in reversed: for children A and B, B is
    // pushed first, and A with everything below it is visited before B. The root itself is not
    // visited, so its own Animator does not stop the walk.
    std::vector<Transform*> pending(root.children().rbegin(), root.children().rend());
    while (!pending.empty()) {
        Transform* at = pending.back();
        pending.pop_back();
        if (at->gameObject()->GetComponent<Animator>()) continue;
        if (visit(at)) return at;
        pending.insert(pending.end(), at->children().rbegin(), at->children().rend());
    }
    return nullptr;
}

// Every bone of the rig by name, from one walk: a controller binds dozens of bones and a walk
// per bone made binding quadratic in the rig's size. Sorted by name, and stably, so that of
// a name that occurs twice the first in walk order, the one a search by name finds, comes
// first. The list keeps its storage from one animator to the next.
class RigIndex {
public:
    // The entries hold views of the names and plain pointers, so the index is for use at once,
    // while the rig stays unchanged.
    explicit RigIndex(const Transform& root) {
        bones_.clear();
        WalkRig(root, [](Transform* bone) {
            bones_.emplace_back(bone->gameObject()->name(), bone);
            return false;
        });
        std::stable_sort(bones_.begin(), bones_.end(), ByName);
    }
    Transform* Find(std::string_view name) const {
        // The search stops at the first name not less than the wanted one, which may be another
        // name: looking for 'Hip' among 'Head' and 'Spine' lands on 'Spine'. Hence the equality
        // test.
        const auto it = std::lower_bound(bones_.begin(), bones_.end(), Entry(name, nullptr), ByName);
        return it != bones_.end() && it->first == name ? it->second : nullptr;
    }

private:
    using Entry = std::pair<std::string_view, Transform*>;
    static bool ByName(const Entry& a, const Entry& b) { return a.first < b.first; }
    // Shared by all indexes on a thread: building a second one overwrites the first, so only one
    // may be in use at a time.
    static inline thread_local std::vector<Entry> bones_;
};
}  // namespace

// Slot i of the controller is entry i of bones_ and of both rest lists. The order of the
// controller's slots must therefore be kept throughout.
void Animator::BindBones() {
    const auto& slots = controller_->bones();
    bones_.resize(slots.size());
    restPositions_.resize(slots.size());
    restRotations_.resize(slots.size());
    const RigIndex rig(*transform());
    for (size_t i = 0; i < slots.size(); ++i) {
        // A bone the rig lacks keeps its entry, with no transform and the default rest values, so
        // the later slots do not shift.
        BoundBone& bone = bones_[i];
        Transform* found = rig.Find(slots[i].bone);
        if (!found) {
            Log::Error(Concat(DescribeSelf(), ": controller '", controller_->name(), "' animates bone '",
                              slots[i].bone, "', which the rig does not have"));
        } else {
            bone.transform = found;
            // The rest pose is whatever local pose the bone has at the moment of binding.
            bone.restPosition = found->localPosition();
            bone.restRotation = found->localRotation();
        }
        restPositions_[i] = bone.restPosition;
        restRotations_[i] = bone.restRotation;
    }
    liveBonesAt_ = ~uint64_t{0};
    pose_.Reset(slots.size());
    layerPose_.Reset(slots.size());
    // Needs the rest lists filled by the loop above. Animators with equal rest poses get the same
    // number, one part of the key by which they share poses within a frame; without an engine it
    // is -1.
    restPoseId_ = Engine::HasCurrent() ? Engine::Current().Module<AnimationSystem>().RestPoseId(restPositions_, restRotations_) : -1;
}

// Finds the same bone as RigIndex for a repeated name, the first in walk order, but walks the rig
// on each call.
Transform* Animator::SearchBone(std::string_view name) const {
    return WalkRig(*transform(), [name](const Transform* bone) { return bone->gameObject()->name() == name; });
}

std::string Animator::DescribeSelf() const {
    return "Animator on '" + (gameObject() ? gameObject()->Path() : std::string("?")) + "'";
}

// ---- parameters ----

void Animator::ReportOnce(int id, const std::string& message) {
    if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) return;
    reported_.push_back(id);
    Log::Error(message);
}

// Gives -1 for no controller, an unknown identifier or the wrong type. The setters then do nothing
// and the getters return false or 0.
int Animator::ParameterIndex(int id, AnimatorParameterType type, bool triggerReadsAsBool) {
    if (!EnsureBound()) return -1;
    const int index = controller_->FindParameter(id);
    if (index < 0) {
        ReportOnce(id, Concat(DescribeSelf(), ": controller '", controller_->name(), "' has no parameter ",
                              NameOfHash(id), " (parameters: ", controller_->ParameterNames(), ")"));
        return -1;
    }
    const AnimatorParameterType actual = controller_->parameters()[static_cast<size_t>(index)].type;
    // The exception runs one way: GetBool may read a trigger, but SetBool on a trigger is refused.
    const bool compatible =
        actual == type || (triggerReadsAsBool && type == AnimatorParameterType::Bool &&
                           actual == AnimatorParameterType::Trigger);
    if (!compatible) {
        ReportOnce(id, Concat(DescribeSelf(), ": parameter ", NameOfHash(id), " is a ", ParameterTypeName(actual),
                              ", not a ", ParameterTypeName(type)));
        return -1;
    }
    return index;
}

void Animator::SetBool(int id, bool value) {
    const int i = ParameterIndex(id, AnimatorParameterType::Bool);
    if (i >= 0) parameters_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(int id) {
    const int i = ParameterIndex(id, AnimatorParameterType::Bool, true);
    return i >= 0 && parameters_[static_cast<size_t>(i)].b;
}

void Animator::SetFloat(int id, float value) {
    const int i = ParameterIndex(id, AnimatorParameterType::Float);
    if (i >= 0) parameters_[static_cast<size_t>(i)].f = value;
}

float Animator::GetFloat(int id) {
    const int i = ParameterIndex(id, AnimatorParameterType::Float);
    return i >= 0 ? parameters_[static_cast<size_t>(i)].f : 0.0f;
}

void Animator::SetInteger(int id, int value) {
    const int i = ParameterIndex(id, AnimatorParameterType::Int);
    if (i >= 0) parameters_[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(int id) {
    const int i = ParameterIndex(id, AnimatorParameterType::Int);
    return i >= 0 ? parameters_[static_cast<size_t>(i)].i : 0;
}

void Animator::SetTrigger(int id) {
    const int i = ParameterIndex(id, AnimatorParameterType::Trigger);
    // Triggers are kept in the same field as bools, which lets GetBool read them.
    if (i >= 0) parameters_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(int id) {
    const int i = ParameterIndex(id, AnimatorParameterType::Trigger);
    if (i >= 0) parameters_[static_cast<size_t>(i)].b = false;
}

float Animator::BlendValue(const AnimatorMotion& motion) const {
    // blendParameter is a position in parameters_, not a hash, so the motion must belong to the
    // bound controller.
    return motion.isBlendTree() ? parameters_[static_cast<size_t>(motion.blendParameter)].f : 0.0f;
}

// ---- states ----

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    // Binding comes first because Bind empties layers_; a request stored before it would be lost.
    if (!EnsureBound()) return;
    if (layer < 0 || layer >= layerCount()) {
        Log::Error(Concat(DescribeSelf(), ": Play(", NameOfHash(stateHash), "): controller '", controller_->name(),
                          "' has no layer ", layer));
        return;
    }
    const int state = controller_->FindState(layer, stateHash);
    if (state < 0) {
        Log::Error(Concat(DescribeSelf(), ": Play: controller '", controller_->name(), "' has no state ",
                          NameOfHash(stateHash), " in layer '", controller_->layers()[static_cast<size_t>(layer)].name,
                          "'"));
        return;
    }
    // Only a request is stored: the current state is unchanged on return, and a second Play on the
    // same layer before it is taken up replaces the first.
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    playback.playPending = true;
    playback.playState = state;
    playback.playTime = normalizedTime;
}

int Animator::layerCount() {
    return EnsureBound() ? static_cast<int>(controller_->layers().size()) : 0;
}

bool Animator::HasState(int layer, int stateHash) {
    return EnsureBound() && controller_->FindState(layer, stateHash) >= 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= layerCount()) return {};
    const LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    // A layer that has not started has no current state yet, so its default state is reported,
    // even if a Play request is waiting.
    if (!playback.started) {
        StatePlayback initial;
        initial.state = controller_->layers()[static_cast<size_t>(layer)].defaultState;
        return InfoOf(layer, initial);
    }
    return InfoOf(layer, playback.current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    // This also covers an unbound controller and a layer out of range, so the index below is
    // valid.
    if (!IsInTransition(layer)) return {};
    return InfoOf(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) {
    if (!EnsureBound() || layer < 0 || layer >= layerCount()) return false;
    return layers_[static_cast<size_t>(layer)].inTransition;
}

AnimatorStateInfo Animator::InfoOf(int layer, const StatePlayback& playback) const {
    AnimatorStateInfo info;
    if (playback.state < 0) return info;
    const AnimatorState& state =
        controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)];
    info.fullPathHash = state.fullPathHash;
    info.shortNameHash = state.shortNameHash;
    info.name = state.name;
    info.shortName = state.shortName;
    info.normalizedTime = playback.time;
    // The length follows the blend parameter's present value, so for a blend tree it can differ
    // between two calls in the same state.
    info.length = MotionLength(state.motion, BlendValue(state.motion));
    info.speed = state.speed;
    info.loop = MotionLoops(state.motion);
    return info;
}

// ---- bones ----

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
    const auto i = static_cast<size_t>(bone);
    if (!humanLooked_[i]) {
        // Set before the search so that a miss is remembered too: the error is logged once, and a
        // bone of that name added later is not found. Binding another controller leaves these
        // results in place.
        humanLooked_[i] = true;
        humanBones_[i] = SearchBone(HumanBoneName(bone));
        if (!humanBones_[i]) {
            Log::Error(Concat(DescribeSelf(), ": the rig has no bone '", HumanBoneName(bone), "' (humanoid bone)"));
        }
    }
    return humanBones_[i].get();
}

// Unlike GetBoneTransform it remembers nothing: each call walks the rig, and each miss is logged
// again.
Transform* Animator::FindBone(std::string_view name) {
    Transform* found = SearchBone(name);
    if (!found) Log::Error(Concat(DescribeSelf(), ": the rig has no bone '", name, "'"));
    return found;
}

}  // namespace platform

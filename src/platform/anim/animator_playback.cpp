// The animator's playback: state times, transitions, state behaviour hooks and the pose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/method_registry.h"
#include "platform/core/transform.h"

namespace platform {
namespace {

// Turns a time into an exactly comparable key part: 0.5 becomes 0x3F000000, and times that differ
// in the last bit give different keys. memcpy reads the representation without breaking the
// aliasing rules.
uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

void Animator::Evaluate(float deltaTime) {
    if (!EnsureBound()) return;
    evaluating_ = true;
    // The scaled step also drives the transition clock, which counts seconds: at speed 2 a 0.25 s
    // fade is over in 0.125 s. The clamp is needed because Fields exposes speed_ directly, past
    // the check in SetSpeed.
    const float step = deltaTime * std::max(speed_, 0.0f);
    for (int layer = 0; layer < static_cast<int>(layers_.size()); ++layer) UpdateLayer(layer, step);
    evaluating_ = false;
    // A behaviour hook may have handed the bones to physics.
    if (!enabled()) return;
    if (!SharesPose()) {
        BuildPose();
        WritePose(NormalizedRotations(), pose_.positions().data());
        return;
    }
    // The key has to hold everything such a pose depends on. Parameters can stay out of it only
    // because SharesPose turns blend trees away; a new input to the pose needs a place here or a
    // test there.
    const AnimationSystem::SharedPoseKey key{controller_.get(), layers_[0].current.state,
                                             BitsOf(layers_[0].current.time), restPoseId_};
    const Vector3* positions = nullptr;
    if (const Quaternion* rotations = system_->FindSharedPose(key, positions)) {
        WritePose(rotations, positions);
        return;
    }
    BuildPose();
    const Quaternion* normalized = NormalizedRotations();
    // The normalised rotations are stored, since a later hit goes straight to WritePose, which
    // does not normalise. NormalizedRotations() must therefore have run before this line.
    system_->StoreSharedPose(key, normalizedRotations_, pose_.positions());
    WritePose(normalized, pose_.positions().data());
}

// One layer, one clip, no transition, and a rest pose the module knows, during the module's
// pass over its animators.
bool Animator::SharesPose() const {
    if (!system_ || !system_->animating_ || restPoseId_ < 0 || layers_.size() != 1) return false;
    const LayerPlayback& playback = layers_[0];
    if (playback.inTransition || playback.current.state < 0) return false;
    const AnimatorState& state = controller_->layers()[0].states[static_cast<size_t>(playback.current.state)];
    return !state.motion.isBlendTree();
}

// The order matters: a pending Play first, then state times, then the arrival of a running
// transition, then new transitions. A state that arrives here can thus leave again in the same
// evaluation. The state being left keeps advancing during the fade, so its events still fire.
void Animator::UpdateLayer(int layer, float deltaTime) {
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    if (!playback.started) {
        // A Play before the first evaluation starts the layer in that state, without passing
        // through the default one.
        playback.started = true;
        // The request is read and cleared before the enter hooks run; clearing it afterwards would
        // wipe out one that a hook makes.
        const bool played = playback.playPending;
        playback.playPending = false;
        const int state = played ? playback.playState : controller_->layers()[static_cast<size_t>(layer)].defaultState;
        EnterState(layer, playback.current, state, played ? playback.playTime : 0);
    }
    if (playback.playPending) ApplyPlay(layer);
    Advance(layer, playback.current, deltaTime);
    if (playback.inTransition) {
        Advance(layer, playback.next, deltaTime);
        playback.transitionElapsed += deltaTime;
        if (playback.transitionElapsed >= playback.transitionDuration) FinishTransition(layer);
    }
    if (!playback.inTransition) TryTransitions(layer);
}

// Both states of a running transition get an exit hook, because the target already had its enter
// hook when the transition began. Playing the state that is already current exits and enters it
// again.
void Animator::ApplyPlay(int layer) {
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    playback.playPending = false;
    const StatePlayback left = playback.current;
    const bool wasInTransition = playback.inTransition;
    const StatePlayback leftNext = playback.next;
    playback.inTransition = false;
    playback.next = {};
    ExitState(layer, left);
    if (wasInTransition) ExitState(layer, leftNext);
    EnterState(layer, playback.current, playback.playState, playback.playTime);
}

// A state is shown at its entry time in the evaluation that enters it and moves on from the next.
void Animator::Advance(int layer, StatePlayback& playback, float deltaTime) {
    playback.previousTime = playback.time;
    if (playback.fresh) {
        playback.fresh = false;
        return;
    }
    const AnimatorState& state =
        controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)];
    const float length = MotionLength(state.motion, BlendValue(state.motion));
    // Seconds become play-throughs: a step of 0.5 s at state speed 2 in a 4 s motion adds 0.25.
    // The time is not wrapped, so 2.25 is a quarter into the third round; events and exit times
    // rely on the whole part.
    playback.time += deltaTime * state.speed / length;
    FireEvents(state.motion, playback.previousTime, playback.time);
}

// The events of a single-clip motion whose time lies in (from, to], in normalised time; a
// looping clip passes each of its events once per round.
void Animator::FireEvents(const AnimatorMotion& motion, float from, float to) {
    // Written as !(to > from), the test also turns away NaN times, besides steps that stand still
    // or run backwards.
    if (motion.blendParameter >= 0 || !motion.clip.clip || !(to > from)) return;
    const AnimationClip& clip = *motion.clip.clip;
    for (const AnimationClip::Event& event : clip.events()) {
        const float at = event.time / clip.length();
        // Finds the first passing after `from`. With an event at 0.25 and a step from 0.9 to 1.3,
        // floor(0.65) + 1 + 0.25 gives 1.25, which fires. A step that starts exactly at 0.25 also
        // gets 1.25, so the event that ended the step before is not fired twice.
        const float first = clip.loop() ? std::floor(from - at) + 1 + at : at;
        for (float passing = first; passing > from && passing <= to; passing += 1) {
            if (!CallEvent(event.method)) return;
            if (!clip.loop()) break;
        }
    }
}

// False once this animator is gone or off, so a method that turns it off ends the events.
bool Animator::CallEvent(const std::string& method) {
    const MethodRegistry::Entry* entry = MethodRegistry::Instance().Find(method);
    Component* target = entry ? entry->find(*gameObject()) : nullptr;
    // A missing receiver is only logged, at each passing; true is returned so that the clip's
    // other events still get their turn.
    if (!target) {
        Log::Warning("animation event '" + method + "' on '" + gameObject()->name() + "' finds no component to call");
        return true;
    }
    // Taken before the call, because the method may destroy this animator. `self` is tested first,
    // as isActiveAndEnabled() reads the object.
    const Ref<Animator> self(this);
    entry->invoke(*target);
    return self && isActiveAndEnabled();
}

// The target carries on from the time it reached during the fade, and gets no second enter hook.
// The exit hooks run last, on a copy, when the layer already holds the new state.
void Animator::FinishTransition(int layer) {
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    const StatePlayback left = playback.current;
    playback.current = playback.next;
    playback.next = {};
    playback.inTransition = false;
    ExitState(layer, left);
}

// Transitions from any state come first, then the state's own, each in file order; the first
// that may fire does. A state in transition takes no other until it has arrived.
void Animator::TryTransitions(int layer) {
    const AnimatorLayer& definition = controller_->layers()[static_cast<size_t>(layer)];
    const int current = layers_[static_cast<size_t>(layer)].current.state;
    for (const AnimatorTransition& transition : definition.anyStateTransitions) {
        // Without this skip, a condition that stays true would restart the state at every
        // evaluation. A state's own transitions, below, may lead back to itself.
        if (transition.destination == current) continue;
        if (CanFire(layer, transition)) return Fire(layer, transition);
    }
    for (const AnimatorTransition& transition : definition.states[static_cast<size_t>(current)].transitions) {
        if (CanFire(layer, transition)) return Fire(layer, transition);
    }
}

bool Animator::CanFire(int layer, const AnimatorTransition& transition) const {
    if (!ExitTimeReached(layer, transition)) return false;
    // all_of is true for an empty list, so a transition without conditions goes on its exit time
    // alone, or at the first test if it has none.
    return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                       [this](const AnimatorCondition& condition) { return ConditionHolds(condition); });
}

bool Animator::ExitTimeReached(int layer, const AnimatorTransition& transition) const {
    if (!transition.hasExitTime) return true;
    const StatePlayback& playback = layers_[static_cast<size_t>(layer)].current;
    const AnimatorState& state =
        controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)];
    const float exitTime = transition.exitTime;
    if (playback.time < exitTime) return false;
    // Without a loop, every evaluation from the exit time on qualifies, so the conditions may
    // become true later.
    if (!MotionLoops(state.motion)) return true;
    // A loop offers its exit once per cycle: only the evaluation that passes exitTime + n may go.
    const float lastPassing = exitTime + std::floor(playback.time - exitTime);
    // With exitTime 0.75 and a step from 1.7 to 1.8, the last passing is 0.75 + floor(1.05) =
    // 1.75, later than 1.7, so it may go. In the next step, 1.8 to 1.9, it is still 1.75 and the
    // answer is no; a condition that turns true then waits for 2.75.
    return lastPassing > playback.previousTime;
}

bool Animator::ConditionHolds(const AnimatorCondition& condition) const {
    const ParameterValue& value = parameters_[static_cast<size_t>(condition.parameter)];
    const bool isInt =
        controller_->parameters()[static_cast<size_t>(condition.parameter)].type == AnimatorParameterType::Int;
    // Greater and Less compare as floats and are strict: a value equal to the threshold satisfies
    // neither.
    const float number = isInt ? static_cast<float>(value.i) : value.f;
    switch (condition.mode) {
        case ConditionMode::If: return value.b;
        case ConditionMode::IfNot: return !value.b;
        case ConditionMode::Greater: return number > condition.threshold;
        case ConditionMode::Less: return number < condition.threshold;
        case ConditionMode::Equals: return value.i == static_cast<int>(condition.threshold);
        case ConditionMode::NotEqual: return value.i != static_cast<int>(condition.threshold);
    }
    return false;
}

// Triggers are cleared only when a transition is taken, so one whose other conditions fail leaves
// them set. Clearing comes before the hooks, so a trigger set again by a hook is kept. Parameters
// are shared by the layers: a trigger used up by layer 0 is no longer set when layer 1 tests it in
// the same evaluation.
void Animator::Fire(int layer, const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions) {
        const auto index = static_cast<size_t>(condition.parameter);
        if (controller_->parameters()[index].type == AnimatorParameterType::Trigger) parameters_[index].b = false;
    }
    LayerPlayback& playback = layers_[static_cast<size_t>(layer)];
    // An instant change never sets inTransition, which keeps a zero duration out of the division
    // in BuildPose. The old playback is copied first because EnterState overwrites it; here the
    // enter hooks run before the exit hooks, the reverse of ApplyPlay.
    if (transition.duration <= 0) {
        const StatePlayback left = playback.current;
        EnterState(layer, playback.current, transition.destination, transition.offset);
        ExitState(layer, left);
        return;
    }
    playback.inTransition = true;
    playback.transitionElapsed = 0;
    playback.transitionDuration = transition.duration;
    EnterState(layer, playback.next, transition.destination, transition.offset);
}

void Animator::EnterState(int layer, StatePlayback& playback, int state, float normalizedTime) {
    // Both times start at the entry time, so a state entered at 0.5 does not fire the events
    // before that point. The playback is written before the hooks run, so they see the new state.
    // `state` must be a valid index, not -1.
    playback = {state, normalizedTime, normalizedTime, true};
    auto& behaviours = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    if (behaviours.empty()) return;
    const AnimatorStateInfo info = InfoOf(layer, playback);
    for (const auto& behaviour : behaviours) behaviour->OnStateEnter(*this, info, layer);
}

void Animator::ExitState(int layer, const StatePlayback& playback) {
    auto& behaviours = behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(playback.state)];
    if (behaviours.empty()) return;
    const AnimatorStateInfo info = InfoOf(layer, playback);
    for (const auto& behaviour : behaviours) behaviour->OnStateExit(*this, info, layer);
}

void Animator::BuildPose() {
    const auto& definitions = controller_->layers();
    const size_t slots = bones_.size();
    for (size_t layer = 0; layer < layers_.size(); ++layer) {
        const LayerPlayback& playback = layers_[layer];
        const AnimatorLayer& definition = definitions[layer];
        PoseBuffer& target = layer == 0 ? pose_ : layerPose_;
        target.Reset(slots);
        // The fade is linear: 0.05 s into a 0.2 s transition gives 0.25, so the current state
        // weighs 0.75 and the next 0.25. The clamp keeps both weights within 0 to 1.
        const float toNext =
            playback.inTransition ? std::clamp(playback.transitionElapsed / playback.transitionDuration, 0.0f, 1.0f)
                                  : 0.0f;
        const AnimatorState& current = definition.states[static_cast<size_t>(playback.current.state)];
        target.AddMotion(current.motion, BlendValue(current.motion), playback.current.time, 1 - toNext);
        if (playback.inTransition) {
            const AnimatorState& next = definition.states[static_cast<size_t>(playback.next.state)];
            target.AddMotion(next.motion, BlendValue(next.motion), playback.next.time, toNext);
        }
        // Layer 0 is the base and has to be filled up with the rest pose before later layers are
        // laid over it, in order, by their weight. layerPose_ is scratch space, reset for each of
        // them.
        if (layer == 0) {
            pose_.CompleteWithRest(restPositions_, restRotations_);
        } else {
            pose_.Override(layerPose_, definition.weight);
        }
    }
}

// The pose's rotations as the bones take them: the transform setters' own normalisation,
// done here in one pass (once for all the rigs that share the pose).
const Quaternion* Animator::NormalizedRotations() {
    const std::vector<Quaternion>& rotations = pose_.rotations();
    normalizedRotations_.resize(rotations.size());
    for (size_t i = 0; i < rotations.size(); ++i) normalizedRotations_[i] = glm::normalize(rotations[i]);
    // The pointer leads into a member buffer that the next call overwrites, so it serves only the
    // current write.
    return normalizedRotations_.data();
}

// `rotations` normalised by NormalizedRotations().
void Animator::WritePose(const Quaternion* rotations, const Vector3* positions) {
    const auto& slots = controller_->bones();
    // Resolving the references is repeated only after some object has been released or the number
    // of bones has changed. The counter's initial value, all bits set, forces the first fill.
    if (liveBonesAt_ != detail::releasedObjects || liveBones_.size() != bones_.size()) {
        liveBones_.resize(bones_.size());
        for (size_t i = 0; i < bones_.size(); ++i) liveBones_[i] = bones_[i].transform.get();
        liveBonesAt_ = detail::releasedObjects;
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        Transform* bone = liveBones_[i];
        if (!bone) continue;
        const BoneSlot& slot = slots[i];
        // Slots, bones, positions and rotations share one index. Only the tracks a slot has are
        // written, so a bone with rotation alone keeps its local position; the last branch takes a
        // slot without rotation to have a position.
        if (slot.rotation && slot.position) {
            bone->SetNormalizedLocalPose(positions[i], rotations[i]);
        } else if (slot.rotation) {
            bone->SetNormalizedLocalRotation(rotations[i]);
        } else {
            bone->SetLocalPosition(positions[i]);
        }
    }
}

}  // namespace platform

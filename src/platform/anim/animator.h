#pragma once
// The animator: plays an animator controller on the bones below its object. Game code
// derives parameter identifiers once from their names and sets values; every frame, after
// the routines, the animator advances its states, takes the transitions whose conditions
// hold, and writes the blended pose to the bones.
//
//     static const int runID = Animator::StringToHash("Run");
//     anim->SetBool(runID, true);
//
// Disabled, it leaves the bones alone (a ragdoll moves them then) and its states stand still.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/anim/human_bones.h"
#include "platform/anim/pose.h"
#include "platform/core/component.h"

namespace platform {

class AnimationSystem;

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    std::string_view name;       // full path, e.g. "GetUp.GetUpFromBack"; empty without a state
    std::string_view shortName;  // "GetUpFromBack"
    float normalizedTime = 0;    // play-throughs since the state began: 0.5 is half way through the first
    float length = 0;            // one play-through at speed 1 [Units: s]
    float speed = 1;
    bool loop = false;
    // Matches the full path or the short name.
    bool IsName(std::string_view stateName) const { return stateName == name || stateName == shortName; }
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // The identifier of a parameter or state name; the same for every animator.
    static int StringToHash(std::string_view name);

    void Fields(FieldVisitor& f) override {
        f("controller", controllerName_);  // name of content/anim/controllers/<name>.json
        f("speed", speed_);
    }

    // ---- controller ----
    // Switches controller (by name, or one made in code); states and parameters start over.
    void SetController(std::string name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // The controller in use, loaded on first use; null when it is missing or broken.
    const AnimatorController* controller();
    // Playback rate of every state [Limits: >= 0; 1 = as authored].
    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }

    // ---- parameters ----
    // An identifier the controller does not have, or one of another type, is reported once
    // per animator and leaves everything as it was; getters then return 0 or false.
    void SetBool(int id, bool value);
    bool GetBool(int id);  // also tells whether a trigger is set
    void SetFloat(int id, float value);
    float GetFloat(int id);
    void SetInteger(int id, int value);
    int GetInteger(int id);
    // Set until a transition that tests it fires, which clears it.
    void SetTrigger(int id);
    void ResetTrigger(int id);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(std::string_view name) { return GetBool(StringToHash(name)); }
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name)); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(std::string_view name) { return GetInteger(StringToHash(name)); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

    // ---- states ----
    // Jumps to a state ("Machine.State" or a unique short name) at a normalised time, cutting
    // any transition short, at the next evaluation. The states left get their exit hooks,
    // the state played its enter hook. An unknown state or layer is reported and ignored.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    void Play(int stateHash, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    // The state a transition is heading for; empty when there is no transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    bool HasState(int layer, int stateHash);
    int layerCount();

    // ---- bones ----
    // The rig's bone for a humanoid role, found by its name (see human_bones.h); null, reported
    // once, when the rig has none.
    Transform* GetBoneTransform(HumanBodyBones bone);
    // A bone below the object by object name; null, reported, when there is none.
    Transform* FindBone(std::string_view name);

    // One evaluation: pending Play, state times, transitions and the pose. The engine calls
    // it every frame after the routines; tools may call it directly.
    void Evaluate(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;

    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };

    struct StatePlayback {
        int state = -1;
        float time = 0;          // normalised
        float previousTime = 0;  // at the last evaluation, for exit times
        bool fresh = true;       // entered since the last evaluation: held at its entry time once
    };

    struct LayerPlayback {
        StatePlayback current;
        StatePlayback next;
        bool started = false;
        bool inTransition = false;
        float transitionElapsed = 0;   // [Units: s]
        float transitionDuration = 0;  // [Units: s]
        bool playPending = false;
        int playState = 0;
        float playTime = 0;
    };

    struct BoundBone {
        Ref<Transform> transform;  // empty when the rig lacks the bone
        Vector3 restPosition{0};
        Quaternion restRotation{1, 0, 0, 0};
    };

    // Binding.
    bool EnsureBound();
    void Bind();
    void BindBones();
    void MakeBehaviours();
    Transform* SearchBone(std::string_view name) const;
    std::string DescribeSelf() const;

    // Parameters.
    int ParameterIndex(int id, AnimatorParameterType type, bool triggerReadsAsBool = false);
    void ReportOnce(int id, const std::string& message);
    float BlendValue(const AnimatorMotion& motion) const;

    // Playback (animator_playback.cpp).
    void UpdateLayer(int layer, float deltaTime);
    void ApplyPlay(int layer);
    void Advance(int layer, StatePlayback& playback, float deltaTime);
    void FireEvents(const AnimatorMotion& motion, float from, float to);
    bool CallEvent(const std::string& method);
    void FinishTransition(int layer);
    void TryTransitions(int layer);
    bool CanFire(int layer, const AnimatorTransition& transition) const;
    bool ExitTimeReached(int layer, const AnimatorTransition& transition) const;
    bool ConditionHolds(const AnimatorCondition& condition) const;
    void Fire(int layer, const AnimatorTransition& transition);
    void EnterState(int layer, StatePlayback& playback, int state, float normalizedTime);
    void ExitState(int layer, const StatePlayback& playback);
    AnimatorStateInfo InfoOf(int layer, const StatePlayback& playback) const;
    bool SharesPose() const;
    void BuildPose();
    const Quaternion* NormalizedRotations();
    void WritePose(const Quaternion* rotations, const Vector3* positions);

    std::string controllerName_;
    float speed_ = 1;

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const AnimatorController> assignedController_;  // set in code, wins over the name
    bool needsBind_ = true;
    bool evaluating_ = false;
    AnimationSystem* system_ = nullptr;  // where this animator is registered, while enabled

    std::vector<ParameterValue> parameters_;
    std::vector<LayerPlayback> layers_;
    // Per layer, per state: this animator's own behaviour instances.
    std::vector<std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>>> behaviours_;
    std::vector<BoundBone> bones_;  // per bone slot of the controller
    // The bones' transforms as they were alive when detail::releasedObjects was
    // `liveBonesAt_` (null where gone): the pose is written through these while nothing has gone.
    std::vector<Transform*> liveBones_;
    uint64_t liveBonesAt_ = ~uint64_t{0};
    std::vector<Vector3> restPositions_;
    std::vector<Quaternion> restRotations_;
    PoseBuffer pose_;
    PoseBuffer layerPose_;
    std::vector<Quaternion> normalizedRotations_;  // pose_'s, as written to the bones
    int restPoseId_ = -1;  // the animation module's number for the rest pose; -1: none

    std::array<Ref<Transform>, kHumanBoneCount> humanBones_{};
    std::array<bool, kHumanBoneCount> humanLooked_{};
    std::vector<int> reported_;  // identifiers already reported as unknown or mistyped
};

}  // namespace platform

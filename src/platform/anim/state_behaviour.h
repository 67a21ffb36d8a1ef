#pragma once
// Game code attached to states of an animator controller. A controller file names behaviour
// classes on a state ("behaviours": ["JumpDown"]); each animator gets its own instance per
// state, and the animator calls it as the state is entered and left:
//
//     class JumpDown : public platform::StateMachineBehaviour {
//         void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo&, int) override;
//     };
//     REGISTER_STATE_BEHAVIOUR(JumpDown);
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // The state has started to play: at the start of the transition into it, or at once for
    // a jump with Play() or a transition without blend time.
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // The state no longer plays: the transition out of it has finished, or Play() jumped away.
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};

class StateBehaviourRegistry {
public:
    using Factory = std::unique_ptr<StateMachineBehaviour> (*)();

    static StateBehaviourRegistry& Instance();

    // A second class under the same name is a mistake in the code; it is reported and ignored.
    void Register(std::string name, Factory create);
    // Null when no class has that name.
    Factory Find(std::string_view name) const;

private:
    std::unordered_map<std::string, Factory> factories_;
};

template <class T>
struct StateBehaviourRegistration {
    explicit StateBehaviourRegistration(const char* name) {
        StateBehaviourRegistry::Instance().Register(
            name, []() -> std::unique_ptr<StateMachineBehaviour> { return std::make_unique<T>(); });
    }
};

}  // namespace platform

#define REGISTER_STATE_BEHAVIOUR(Type) \
    static const ::platform::StateBehaviourRegistration<Type> stateBehaviourRegistration_##Type { #Type }

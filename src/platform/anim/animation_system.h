#pragma once
// The animation module: the asset library and the animators to evaluate each frame.
//
//     auto& animation = Engine::Current().Module<AnimationSystem>();
#include <vector>

#include "platform/anim/animation_library.h"
#include "platform/core/engine.h"

namespace platform {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    AnimationSystem() = default;
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    AnimationLibrary& library() { return library_; }

    // Evaluates every enabled animator of an active object, in the order they were enabled.
    void Animate(float deltaTime) override;
    // Edited controller and clip files show in the next scene.
    void SceneUnloaded() override { library_.DropLoaded(); }

    size_t animatorCount() const { return animators_.size() - vacated_; }

private:
    friend class Animator;
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    void Compact();

    AnimationLibrary library_;
    std::vector<Animator*> animators_;  // null where one left during an evaluation pass
    size_t vacated_ = 0;
    bool animating_ = false;
};

}  // namespace platform

#include "platform/anim/animation_system.h"

#include <algorithm>

#include "platform/anim/animator.h"

namespace platform {

AnimationSystem::~AnimationSystem() {
    for (Animator* animator : animators_) {
        if (animator) animator->system_ = nullptr;
    }
}

void AnimationSystem::Animate(float deltaTime) {
    animating_ = true;
    // Animators enabled during the pass (by a state behaviour) wait for the next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (animator && animator->isActiveAndEnabled()) animator->Evaluate(deltaTime);
    }
    animating_ = false;
    Compact();
}

void AnimationSystem::Register(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) != animators_.end()) return;
    animators_.push_back(animator);
    animator->system_ = this;
}

void AnimationSystem::Unregister(Animator* animator) {
    const auto it = std::find(animators_.begin(), animators_.end(), animator);
    animator->system_ = nullptr;
    if (it == animators_.end()) return;
    *it = nullptr;
    ++vacated_;
    if (!animating_) Compact();
}

void AnimationSystem::Compact() {
    if (vacated_ == 0) return;
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    vacated_ = 0;
}

}  // namespace platform

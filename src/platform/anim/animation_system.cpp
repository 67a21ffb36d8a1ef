#include "platform/anim/animation_system.h"

#include <algorithm>
#include <cstring>

#include "platform/anim/animator.h"

namespace platform {

AnimationSystem::~AnimationSystem() {
    for (Animator* animator : animators_) {
        if (animator) animator->system_ = nullptr;
    }
}

void AnimationSystem::Animate(float deltaTime) {
    sharedPoses_.clear();
    sharedRotations_.clear();
    sharedPositions_.clear();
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

size_t AnimationSystem::SharedPoseHash::operator()(const SharedPoseKey& key) const {
    uint64_t h = reinterpret_cast<uintptr_t>(key.controller);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.state);
    h = h * 0x9E3779B97F4A7C15ull ^ key.timeBits;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.restPose);
    return static_cast<size_t>(h ^ (h >> 29));
}

int AnimationSystem::RestPoseId(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations) {
    const auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0);
    };
    for (size_t i = 0; i < restPoses_.size(); ++i) {
        if (same(restPoses_[i].first, positions) && same(restPoses_[i].second, rotations)) return static_cast<int>(i);
    }
    // Rigs of a few kinds are the rule; a scene that makes every rig different shares nothing.
    constexpr size_t kMostRestPoses = 64;
    if (restPoses_.size() >= kMostRestPoses) return -1;
    restPoses_.emplace_back(positions, rotations);
    return static_cast<int>(restPoses_.size()) - 1;
}

const Quaternion* AnimationSystem::FindSharedPose(const SharedPoseKey& key, const Vector3*& positions) const {
    const auto it = sharedPoses_.find(key);
    if (it == sharedPoses_.end()) return nullptr;
    positions = sharedPositions_.data() + it->second;
    return sharedRotations_.data() + it->second;
}

void AnimationSystem::StoreSharedPose(const SharedPoseKey& key, const std::vector<Quaternion>& rotations,
                                      const std::vector<Vector3>& positions) {
    if (!sharedPoses_.emplace(key, sharedRotations_.size()).second) return;
    sharedRotations_.insert(sharedRotations_.end(), rotations.begin(), rotations.end());
    sharedPositions_.insert(sharedPositions_.end(), positions.begin(), positions.end());
}

}  // namespace platform

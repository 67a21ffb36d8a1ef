/*
 * Runs the per-frame pass over the registered animators and keeps a cache through which animators
 * that agree on a key reuse one sampled pose. Each pass first opens a new cache frame, which makes
 * the entries of earlier passes stale, then evaluates by index. An animator that leaves during the
 * pass leaves a null slot behind, and Compact closes the gaps afterwards, so indices stay put
 * while the loop runs.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>
#include <cstring>

#include "platform/anim/animator.h"

namespace platform {

AnimationSystem::~AnimationSystem() {
    // Animators may outlive the system. With the back pointer cleared, their destructor and
    // OnDisable skip Unregister instead of calling into a destroyed object.
    for (Animator* animator : animators_) {
        if (animator) animator->system_ = nullptr;
    }
}

void AnimationSystem::Animate(float deltaTime) {
    StartSharedPoses();
    animating_ = true;
    // Animators enabled during the pass (by a state behaviour) wait for the next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        // Read again by index in each round, since a Register during the pass may reallocate the
        // vector.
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
    // std::remove keeps the order of the rest, so evaluation stays in registration order.
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    vacated_ = 0;
}

void AnimationSystem::StartSharedPoses() {
    sharedRotations_.clear();
    sharedPositions_.clear();
    ++sharedFrame_;
    // A power of two, so that size - 1 works as a probe mask. With 20 animators the size goes 16,
    // 32, 64, the first that is at least 40.
    size_t size = 16;
    while (size < 2 * animators_.size()) size *= 2;
    if (sharedPoses_.size() < size) sharedPoses_.assign(size, SharedPoseEntry{});  // frame 0: empty
}

size_t AnimationSystem::HashOf(const SharedPoseKey& key) {
    uint64_t h = reinterpret_cast<uintptr_t>(key.controller);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.state);
    h = h * 0x9E3779B97F4A7C15ull ^ key.timeBits;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.restPose);
    return static_cast<size_t>(h ^ (h >> 29));
}

int AnimationSystem::RestPoseId(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations) {
    const auto same = [](const auto& a, const auto& b) {
        // A bitwise comparison: 0.0 and -0.0 count as different, which costs a shared pose but
        // never mixes two up.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0);
    };
    for (size_t i = 0; i < restPoses_.size(); ++i) {
        if (same(restPoses_[i].first, positions) && same(restPoses_[i].second, rotations)) return static_cast<int>(i);
    }
    // Rigs of a few kinds are the rule; a scene that makes every rig different shares nothing.
    constexpr size_t kMostRestPoses = 64;
    // With -1 the animator samples its own pose each time; see SharesPose.
    if (restPoses_.size() >= kMostRestPoses) return -1;
    restPoses_.emplace_back(positions, rotations);
    return static_cast<int>(restPoses_.size()) - 1;
}

const Quaternion* AnimationSystem::FindSharedPose(const SharedPoseKey& key, const Vector3*& positions) const {
    if (sharedPoses_.empty()) return nullptr;
    const size_t mask = sharedPoses_.size() - 1;
    // The probe ends at the first slot not written this frame.
    for (size_t i = HashOf(key) & mask; sharedPoses_[i].frame == sharedFrame_; i = (i + 1) & mask) {
        if (sharedPoses_[i].key == key) {
            positions = sharedPositions_.data() + sharedPoses_[i].first;
            return sharedRotations_.data() + sharedPoses_[i].first;
        }
    }
    return nullptr;
}

// Called once per animator and frame at most, so the table never fills.
void AnimationSystem::StoreSharedPose(const SharedPoseKey& key, const std::vector<Quaternion>& rotations,
                                      const std::vector<Vector3>& positions) {
    if (sharedPoses_.empty()) return;
    const size_t mask = sharedPoses_.size() - 1;
    size_t i = HashOf(key) & mask;
    while (sharedPoses_[i].frame == sharedFrame_) {
        if (sharedPoses_[i].key == key) return;
        i = (i + 1) & mask;
    }
    // The offset is taken before the pools grow, so it marks where this pose begins in both of
    // them.
    sharedPoses_[i] = {key, sharedRotations_.size(), sharedFrame_};
    sharedRotations_.insert(sharedRotations_.end(), rotations.begin(), rotations.end());
    sharedPositions_.insert(sharedPositions_.end(), positions.begin(), positions.end());
}

}  // namespace platform

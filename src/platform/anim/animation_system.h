#pragma once
// The animation module: the asset library and the animators to evaluate each frame.
//
//     auto& animation = Engine::Current().Module<AnimationSystem>();
#include <cstdint>
#include <utility>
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
    void SceneUnloaded() override {
        ++sharedFrame_;  // the controllers go; so do the poses made with them
        library_.DropLoaded();
    }

    size_t animatorCount() const { return animators_.size() - vacated_; }

private:
    friend class Animator;
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    void Compact();

    // Poses shared within a frame. A pose made of one clip on one layer depends only on the
    // controller, the state, its time and the rig's rest pose: animators that agree on all four
    // (idle characters of one kind, started together) would sample the same values. The first
    // of them samples it; the others take a copy.
    struct SharedPoseKey {
        const AnimatorController* controller = nullptr;
        int state = 0;
        uint32_t timeBits = 0;
        int restPose = 0;
        friend bool operator==(const SharedPoseKey&, const SharedPoseKey&) = default;
    };
    // An open-addressed table, at least twice the animators in size, of this frame's poses:
    // an entry of an earlier frame counts as empty, so nothing is freed or cleared per frame.
    struct SharedPoseEntry {
        SharedPoseKey key;
        size_t first = 0;  // first slot in the pools
        uint32_t frame = 0;
    };
    static size_t HashOf(const SharedPoseKey& key);
    void StartSharedPoses();
    // The same rest pose (bit for bit) gets the same number; -1 when there is no room to tell.
    int RestPoseId(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations);
    // The shared pose for `key`, or null; valid until the next store.
    const Quaternion* FindSharedPose(const SharedPoseKey& key, const Vector3*& positions) const;
    void StoreSharedPose(const SharedPoseKey& key, const std::vector<Quaternion>& rotations,
                         const std::vector<Vector3>& positions);

    AnimationLibrary library_;
    std::vector<SharedPoseEntry> sharedPoses_;
    uint32_t sharedFrame_ = 0;
    std::vector<Quaternion> sharedRotations_;
    std::vector<Vector3> sharedPositions_;
    std::vector<std::pair<std::vector<Vector3>, std::vector<Quaternion>>> restPoses_;
    std::vector<Animator*> animators_;  // null where one left during an evaluation pass
    size_t vacated_ = 0;
    bool animating_ = false;
};

}  // namespace platform

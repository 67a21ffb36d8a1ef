#pragma once
// Mixing clips into a pose: every contribution adds its weighted sample per bone slot and
// channel; what the clips leave unweighted is filled from the rig's rest pose.
#include <vector>

#include "platform/anim/controller.h"

namespace platform {

// The two neighbouring children of a blend tree that a parameter value falls between, and
// the weight of the second. Values beyond the ends play the end child alone.
struct BlendPair {
    int first = 0;
    int second = 0;
    float secondWeight = 0;  // [Limits: 0..1]
};
BlendPair BlendWeights(const AnimatorMotion& motion, float value);

// Seconds of one play-through: a clip's length, or a blend tree's children's lengths
// weighted like their poses, so a blend between a quick and a slow cycle plays in between.
float MotionLength(const AnimatorMotion& motion, float blendValue);
bool MotionLoops(const AnimatorMotion& motion);

class PoseBuffer {
public:
    void Reset(size_t slots);
    // Adds `motion` sampled at `normalizedTime`, scaled by `weight`.
    void AddMotion(const AnimatorMotion& motion, float blendValue, float normalizedTime, float weight);
    void AddClip(const BoundClip& clip, float normalizedTime, float weight);

    // Tops every channel up to full weight with the rest pose: the complete pose of the first layer.
    void CompleteWithRest(const std::vector<Vector3>& restPositions, const std::vector<Quaternion>& restRotations);
    // Lays the channels that `layer` animates over this pose, by `layerWeight` [0..1].
    void Override(const PoseBuffer& layer, float layerWeight);

    const Quaternion& rotation(size_t slot) const { return rotation_[slot]; }
    const std::vector<Quaternion>& rotations() const { return rotation_; }
    const std::vector<Vector3>& positions() const { return position_; }
    const Vector3& position(size_t slot) const { return position_[slot]; }

private:
    std::vector<Quaternion> rotation_;  // weighted sums; unit length once completed
    std::vector<Vector3> position_;
    std::vector<float> rotationWeight_;
    std::vector<float> positionWeight_;
    std::vector<AnimationClip::Segment> segments_;  // per key set of the clip being added
};

}  // namespace platform

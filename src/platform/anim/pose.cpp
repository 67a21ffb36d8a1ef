/*
 * Blends clips into one pose by summing weighted rotations and positions per bone slot, with the
 * summed weight of each channel kept beside them. A buffer is Reset, then filled through
 * AddMotion. After that it is either finished by CompleteWithRest or passed as raw sums to
 * Override, which averages them and lays them over another buffer. The buffer being overridden
 * must already hold finished values, since its own weights are not consulted.
 */
#include "platform/anim/pose.h"

#include <algorithm>

namespace platform {
namespace {

// Sums of rotations only mean something when every term lies in the same hemisphere.
// Kept inline: called out of line, the quaternion passed in two halves and read back whole
// stalled every call.
[[gnu::always_inline]] inline void AddRotation(Quaternion& sum, Quaternion q, float weight) {
    // q and -q are the same rotation, so the flip is harmless; without it, near-equal rotations of
    // opposite sign would cancel out. Against an all-zero sum the dot is 0 and the first term goes
    // in unchanged.
    if (glm::dot(sum, q) < 0) q = -q;
    sum += q * weight;
}

}  // namespace

// Picks the two neighbouring children and the second one's share; the first gets the rest.
// Thresholds 0, 2, 6 with value 3 give {1, 2, 0.25}. At or beyond either end, the same child is
// named twice with share 0.
BlendPair BlendWeights(const AnimatorMotion& motion, float value) {
    const auto& children = motion.children;
    const int last = static_cast<int>(children.size()) - 1;
    if (last <= 0 || value <= children.front().threshold) return {0, 0, 0};
    if (value >= children.back().threshold) return {last, last, 0};
    // The value is below the last threshold here, so the scan stops before i + 1 can run past the
    // end.
    int i = 0;
    while (value >= children[static_cast<size_t>(i + 1)].threshold) ++i;
    const float low = children[static_cast<size_t>(i)].threshold;
    const float high = children[static_cast<size_t>(i + 1)].threshold;
    return {i, i + 1, (value - low) / (high - low)};
}

float MotionLength(const AnimatorMotion& motion, float blendValue) {
    if (!motion.isBlendTree()) return motion.clip.clip->length();
    const BlendPair pair = BlendWeights(motion, blendValue);
    const float first = motion.children[static_cast<size_t>(pair.first)].clip.clip->length();
    const float second = motion.children[static_cast<size_t>(pair.second)].clip.clip->length();
    return first + (second - first) * pair.secondWeight;
}

// The first child decides for the whole blend tree.
bool MotionLoops(const AnimatorMotion& motion) {
    return motion.isBlendTree() ? motion.children.front().clip.clip->loop() : motion.clip.clip->loop();
}

void PoseBuffer::Reset(size_t slots) {
    // All zeros rather than the identity, because an identity start would count as an extra term
    // in the sum.
    rotation_.assign(slots, Quaternion(0, 0, 0, 0));
    position_.assign(slots, Vector3(0));
    rotationWeight_.assign(slots, 0.0f);
    positionWeight_.assign(slots, 0.0f);
}

void PoseBuffer::AddMotion(const AnimatorMotion& motion, float blendValue, float normalizedTime, float weight) {
    if (weight <= 0) return;
    if (!motion.isBlendTree()) {
        AddClip(motion.clip, normalizedTime, weight);
        return;
    }
    const BlendPair pair = BlendWeights(motion, blendValue);
    // Both children are sampled at the same normalised time, which keeps clips of different
    // lengths in step.
    AddClip(motion.children[static_cast<size_t>(pair.first)].clip, normalizedTime, weight * (1 - pair.secondWeight));
    if (pair.second != pair.first) {
        AddClip(motion.children[static_cast<size_t>(pair.second)].clip, normalizedTime, weight * pair.secondWeight);
    }
}

void PoseBuffer::AddClip(const BoundClip& bound, float normalizedTime, float weight) {
    if (weight <= 0) return;
    const AnimationClip& clip = *bound.clip;
    // Key times are located once per key set, and tracks with the same keySet index share the
    // result.
    segments_.resize(clip.keySetCount());
    clip.LocateKeySets(clip.ClipTime(normalizedTime), segments_.data());
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const AnimationClip::Track& track = tracks[i];
        const auto slot = static_cast<size_t>(bound.trackSlots[i]);
        // Channels are weighted separately, so a track that only rotates leaves its slot's
        // position weight untouched.
        if (!track.rotation.empty()) {
            const auto& at = segments_[static_cast<size_t>(track.rotation.keySet)];
            AddRotation(rotation_[slot], clip.SampleRotation(track, at), weight);
            rotationWeight_[slot] += weight;
        }
        if (!track.position.empty()) {
            const auto& at = segments_[static_cast<size_t>(track.position.keySet)];
            position_[slot] += clip.SamplePosition(track, at) * weight;
            positionWeight_[slot] += weight;
        }
    }
}

void PoseBuffer::CompleteWithRest(const std::vector<Vector3>& restPositions,
                                  const std::vector<Quaternion>& restRotations) {
    for (size_t slot = 0; slot < rotation_.size(); ++slot) {
        const float rotationGap = 1 - rotationWeight_[slot];
        // The rest pose supplies the missing weight: a slot summed to 0.75 takes 0.25 of rest.
        // This must precede the normalise, since a slot that no clip touched is still an all-zero
        // quaternion.
        if (rotationGap > 0) AddRotation(rotation_[slot], restRotations[slot], rotationGap);
        rotation_[slot] = glm::normalize(rotation_[slot]);
        const float positionGap = 1 - positionWeight_[slot];
        if (positionGap > 0) position_[slot] += restPositions[slot] * positionGap;
        rotationWeight_[slot] = positionWeight_[slot] = 1;
    }
}

void PoseBuffer::Override(const PoseBuffer& layer, float layerWeight) {
    for (size_t slot = 0; slot < rotation_.size(); ++slot) {
        const float rotationWeight = layer.rotationWeight_[slot];
        if (rotationWeight > 0) {
            // Partial coverage weakens the override: layer weight 0.5 over a slot summed to 0.5
            // gives t = 0.25. Slots with no weight in the layer keep the pose below.
            const float t = layerWeight * std::min(rotationWeight, 1.0f);
            Quaternion over = glm::normalize(layer.rotation_[slot]);
            if (glm::dot(rotation_[slot], over) < 0) over = -over;
            rotation_[slot] = glm::normalize(rotation_[slot] * (1 - t) + over * t);
        }
        const float positionWeight = layer.positionWeight_[slot];
        if (positionWeight > 0) {
            const float t = layerWeight * std::min(positionWeight, 1.0f);
            // Dividing by the raw, uncapped weight turns the sum back into an average.
            const Vector3 over = layer.position_[slot] / positionWeight;
            position_[slot] += (over - position_[slot]) * t;
        }
    }
}

}  // namespace platform

// A whole clip sampled into a pose must give every bone the bits that sampling its own track
// alone gives: channels keyed at the same times share one search for the key, channels keyed
// at other times must not borrow it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/anim/pose.h"

namespace {

using platform::AnimationClip;
using platform::Quaternion;
using platform::Vector3;

// "A" and "B" keyed on the same beat, "C" and C's position on their own, "D" once.
constexpr const char* kClip = R"({
  "length": 1.0, "loop": true, "interpolation": "%s",
  "bones": {
    "A": {"rotation": [[0, [10, 0, 0]], [0.25, [20, 5, 0]], [0.5, [30, 0, 3]], [1.0, [10, 0, 0]]],
          "position": [[0, [0, 1, 0]], [0.25, [0, 1.5, 0]], [0.5, [0, 1.2, 0]], [1.0, [0, 1, 0]]]},
    "B": {"rotation": [[0, [0, 40, 0]], [0.25, [0, -20, 0]], [0.5, [5, 10, 0]], [1.0, [0, 40, 0]]]},
    "C": {"rotation": [[0, [0, 0, 0]], [0.3, [60, 0, 0]], [0.9, [-30, 10, 0]]],
          "position": [[0.1, [1, 0, 0]], [0.6, [2, 0, 1]]]},
    "D": {"rotation": [[0.5, [0, 0, 90]]]}
  }})";

template <typename V>
bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

std::shared_ptr<AnimationClip> ParseClip(const char* interpolation) {
    char text[2048];
    std::snprintf(text, sizeof text, kClip, interpolation);
    auto clip = std::make_shared<AnimationClip>();
    std::string error;
    EXPECT_TRUE(AnimationClip::Parse(platform::Json::parse(text), "Sampled", *clip, error)) << error;
    return clip;
}

TEST(PoseSampling, AWholeClipGivesEachBoneTheBitsOfItsOwnTrack) {
    for (const char* interpolation : {"linear", "smooth"}) {
        SCOPED_TRACE(interpolation);
        const auto clip = ParseClip(interpolation);
        ASSERT_EQ(clip->tracks().size(), 4u);
        // A's two channels and B's share a set; C's two channels and D's are each their own.
        EXPECT_EQ(clip->keySetCount(), 4u);
        platform::BoundClip bound{clip, {0, 1, 2, 3}};
        platform::PoseBuffer pose;
        for (int step = 0; step <= 130; ++step) {
            const float normalizedTime = static_cast<float>(step) * 0.0093f;
            SCOPED_TRACE(normalizedTime);
            pose.Reset(4);
            pose.AddClip(bound, normalizedTime, 1);
            const float time = clip->ClipTime(normalizedTime);
            for (size_t slot = 0; slot < 4; ++slot) {
                const AnimationClip::Track& track = clip->tracks()[slot];
                // A first contribution is the sample added to an empty sum.
                const Quaternion rotation = Quaternion(0, 0, 0, 0) + clip->SampleRotation(track, time) * 1.0f;
                EXPECT_TRUE(SameBits(pose.rotation(slot), rotation)) << "bone " << track.bone;
                if (track.position.empty()) continue;
                const Vector3 position = Vector3(0) + clip->SamplePosition(track, time) * 1.0f;
                EXPECT_TRUE(SameBits(pose.position(slot), position)) << "bone " << track.bone;
            }
        }
    }
}

}  // namespace

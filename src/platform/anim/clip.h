#pragma once
// An animation clip: keyframed local rotations (and, where a bone moves, local positions) of
// bones named by their object names. File form (content/anim/clips/<Name>.json):
//
//     { "length": 0.6, "loop": true, "interpolation": "smooth",
//       "bones": { "Hips":         { "position": [[0, [0, 0.95, 0]], [0.3, [0, 1.0, 0]], [0.6, [0, 0.95, 0]]] },
//                  "LeftUpperLeg": { "rotation": [[0, [-40, 0, 0]], [0.3, [45, 0, 0]], [0.6, [-40, 0, 0]]] } } }
//
// A clip may also name methods to call when playback passes a time, on the animator's object
// (a method made bindable with REGISTER_METHOD):
//
//     "events": [ { "time": 1.0, "method": "Player.ExplosionEnemies" } ]
//
// A key is [time in seconds, value]; rotations are Euler degrees [x, y, z] as everywhere in
// content. Between keys rotations take the shorter way round, so keys more than 180 degrees
// apart need a key in between. Outside its first and last key a track holds that key's value;
// a looping clip should end on its first pose.
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace platform {

class AnimationClip {
public:
    enum class Interpolation {
        Linear,  // constant speed from key to key
        Smooth,  // eases out of and into every key: pose-to-pose motion that settles on each pose
    };

    template <class T>
    struct Channel {
        std::vector<float> times;  // [Units: s] rising strictly, within [0, length]
        std::vector<T> values;
        // Channels of one clip with the same key times share a key set: a clip keyed on one
        // beat for every bone finds its place among the keys once per sample, not per bone.
        int keySet = 0;
        bool empty() const { return times.empty(); }
    };

    // Where a time falls among a key set: the key at or before it and the blend towards the next.
    struct Segment {
        size_t index = 0;
        float blend = 0;
    };

    struct Event {
        float time = 0;  // [Units: s] within [0, length]
        std::string method;  // "Type.Method"
    };

    struct Track {
        std::string bone;  // object name of the bone
        Channel<Quaternion> rotation;
        Channel<Vector3> position;
    };

    // Builds a clip from its file form; false with a message naming the bad bone and key.
    static bool Parse(const Json& json, std::string name, AnimationClip& out, std::string& error);

    const std::string& name() const { return name_; }
    float length() const { return length_; }  // [Units: s] [Limits: > 0]
    bool loop() const { return loop_; }
    Interpolation interpolation() const { return interpolation_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    const std::vector<Event>& events() const { return events_; }

    // Seconds into the clip for a normalised time (1 = one play-through): wrapped for a
    // looping clip, held at the end for one that plays once.
    float ClipTime(float normalizedTime) const;
    Quaternion SampleRotation(const Track& track, float clipTime) const {
        return SampleRotation(track, Locate(track.rotation.times, clipTime));
    }
    Vector3 SamplePosition(const Track& track, float clipTime) const {
        return SamplePosition(track, Locate(track.position.times, clipTime));
    }

    // Sampling every track at one time: the segment of each key set, into
    // out[0, keySetCount()), then each channel sampled at its set's segment.
    size_t keySetCount() const { return keySets_.size(); }
    void LocateKeySets(float clipTime, Segment* out) const;
    Quaternion SampleRotation(const Track& track, const Segment& at) const {
        const Quaternion& from = track.rotation.values[at.index];
        if (at.blend == 0) return from;
        // Normalised linear interpolation: cheaper than slerp, and over the arc between two
        // neighbouring keys the difference in pacing does not show.
        const Quaternion& to = track.rotation.values[at.index + 1];
        return glm::normalize(from * (1 - at.blend) + to * at.blend);
    }
    Vector3 SamplePosition(const Track& track, const Segment& at) const {
        const Vector3& from = track.position.values[at.index];
        if (at.blend == 0) return from;
        return from + (track.position.values[at.index + 1] - from) * at.blend;
    }

private:
    Segment Locate(const std::vector<float>& times, float clipTime) const;
    void GroupKeySets();

    std::string name_;
    float length_ = 1;
    bool loop_ = false;
    Interpolation interpolation_ = Interpolation::Linear;
    std::vector<Track> tracks_;
    std::vector<Event> events_;
    std::vector<std::vector<float>> keySets_;  // the distinct key times of the channels
};

}  // namespace platform

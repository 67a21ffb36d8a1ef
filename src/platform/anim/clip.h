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
        bool empty() const { return times.empty(); }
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
    Quaternion SampleRotation(const Track& track, float clipTime) const;
    Vector3 SamplePosition(const Track& track, float clipTime) const;

private:
    // The segment around `clipTime`: key index and the blend towards the next key.
    template <class T>
    void Locate(const Channel<T>& channel, float clipTime, size_t& index, float& blend) const;

    std::string name_;
    float length_ = 1;
    bool loop_ = false;
    Interpolation interpolation_ = Interpolation::Linear;
    std::vector<Track> tracks_;
    std::vector<Event> events_;
};

}  // namespace platform

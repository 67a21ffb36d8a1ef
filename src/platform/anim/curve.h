#pragma once
// A keyframed curve: values at times, joined by cubic Hermite segments shaped by each key's
// in and out tangents. Used for tuned motion such as the player's jump arc.
//
// In content files a curve is a list of keys, each [time, value] or
// [time, value, inTangent, outTangent] (tangents in value units per time unit, 0 if left out):
//
//     "jumpCurve": [[0, 0, 0, 6], [1.3, 3, 0, 0], [3.8, -10, -9, 0]]
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key [Units: value/s]
    float outTangent = 0;  // slope leaving the key [Units: value/s]
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys must be in strictly increasing time; see IsValidKeys().
    explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    // The value at `time`. Before the first key the first key's value, after the last key the
    // last key's value; 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Time of the last key minus that of the first [Units: s]; 0 with fewer than two keys.
    float duration() const;

    // Empty when times rise strictly and every number is finite; otherwise what is wrong.
    static std::string CheckKeys(const std::vector<Keyframe>& keys);

private:
    std::vector<Keyframe> keys_;
};

template <>
struct FieldCodec<AnimationCurve> : detail::PlainCopy<AnimationCurve> {
    static const char* Name() { return "curve"; }
    static bool Load(const Json& v, AnimationCurve& out, FieldLoadContext&, std::string& error);
    static Json Save(const AnimationCurve& v);
};

// Parses a curve in the file form above; false with a message naming the bad key.
bool ParseCurve(const Json& value, AnimationCurve& out, std::string& error);

}  // namespace platform

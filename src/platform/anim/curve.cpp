/*
 * Evaluates keyframed curves segment by segment and converts them to and from JSON key lists.
 * Loading goes through ParseCurve, which reads every key, has CheckKeys judge the whole list and
 * only then builds the curve. Evaluate relies on that strict time order; the constructor checks
 * nothing, so code that passes keys directly must keep the order itself.
 */
#include "platform/anim/curve.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

// Giving both tangents the slope makes the cubic collapse to a straight line: from (0, 0) to (2,
// 6) every tangent is 3. When t0 equals t1 the slope falls back to 0 to avoid a division by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float AnimationCurve::duration() const {
    return keys_.size() < 2 ? 0.0f : keys_.back().time - keys_.front().time;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key later than `time`; the clamps above guarantee one before it.
    const auto after = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k0 = *(after - 1);
    const Keyframe& k1 = *after;
    const float span = k1.time - k0.time;
    // Progress through the segment, strictly between 0 and 1 because of the clamps above.
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are per time unit, so span rescales them to the 0..1 range of s. Between keys [0,
    // 0, 0, 6] and [1.3, 3, 0, 0], time 0.65 gives 0.125 * 1.3 * 6 + 0.5 * 3 = 2.475.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

std::string AnimationCurve::CheckKeys(const std::vector<Keyframe>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const Keyframe& k = keys[i];
        // Must come before the order test: a NaN time compares false there and would pass as
        // rising.
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
            !std::isfinite(k.outTangent)) {
            return Concat("key ", i, ": numbers must be finite");
        }
        if (i > 0 && k.time <= keys[i - 1].time) {
            return Concat("key ", i, ": time ", k.time, " does not come after ", keys[i - 1].time);
        }
    }
    return {};
}

bool ParseCurve(const Json& value, AnimationCurve& out, std::string& error) {
    if (!value.is_array()) {
        error = "expected a list of keys [time, value, inTangent, outTangent], got " + DescribeJson(value);
        return false;
    }
    std::vector<Keyframe> keys;
    keys.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const Json& key = value[i];
        const size_t count = key.is_array() ? key.size() : 0;
        if (count != 2 && count != 4) {
            error = Concat("key ", i, ": expected [time, value] or [time, value, inTangent, outTangent], got ",
                           DescribeJson(key));
            return false;
        }
        // A key of two numbers keeps zeros in the last two places, so the curve is flat at that
        // key.
        float numbers[4] = {0, 0, 0, 0};
        if (!detail::LoadFloats(key, numbers, static_cast<int>(count), false, error)) {
            error = Concat("key ", i, ": ", error);
            return false;
        }
        keys.push_back({numbers[0], numbers[1], numbers[2], numbers[3]});
    }
    if (std::string problem = AnimationCurve::CheckKeys(keys); !problem.empty()) {
        error = std::move(problem);
        return false;
    }
    // Assigned only after every check, so a failed parse leaves the caller's curve as it was.
    out = AnimationCurve(std::move(keys));
    return true;
}

bool FieldCodec<AnimationCurve>::Load(const Json& v, AnimationCurve& out, FieldLoadContext&, std::string& error) {
    return ParseCurve(v, out, error);
}

Json FieldCodec<AnimationCurve>::Save(const AnimationCurve& v) {
    Json keys = Json::array();
    // Writes all four numbers even for a key that was loaded with two.
    for (const Keyframe& k : v.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return keys;
}

}  // namespace platform

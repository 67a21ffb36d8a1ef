/*
 * Turns the JSON form of a clip into an AnimationClip and finds where a time falls among its keys.
 * AnimationClip::Parse checks the key names, then reads the header first because its length bounds
 * the key and event times, then the bones and events. A helper that fails returns false with a
 * message, and its callers put the bone or channel in front. For sampling, ClipTime gives seconds
 * and Locate turns them into a segment that the samplers in the class blend across.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/method_registry.h"

namespace platform {
namespace {

bool ParseEuler(const Json& value, Quaternion& out, std::string& error) {
    Vector3 degrees;
    if (!detail::LoadFloats(value, &degrees.x, 3, false, error)) return false;
    out = Euler(degrees);
    return true;
}

bool ParsePosition(const Json& value, Vector3& out, std::string& error) {
    return detail::LoadFloats(value, &out.x, 3, false, error);
}

// Serves both rotation and position, with parseValue reading the second element of a key. Times
// and values grow together, so values[i] belongs to times[i]. Messages are built from the inside
// out, giving for example: bone 'Hips': position key 1: time 0.9 is outside the clip's 0 to 0.6 s.
template <class T, class ParseValue>
bool ParseChannel(const Json& json, float length, AnimationClip::Channel<T>& out, ParseValue parseValue,
                  std::string& error) {
    if (!json.is_array() || json.empty()) {
        error = "expected a list of keys [time, value], got " + DescribeJson(json);
        return false;
    }
    for (size_t i = 0; i < json.size(); ++i) {
        const Json& key = json[i];
        const std::string at = Concat("key ", i, ": ");
        if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
            error = at + "expected [time, value], got " + DescribeJson(key);
            return false;
        }
        const float time = key[0].get<float>();
        if (!std::isfinite(time) || time < 0 || time > length) {
            error = Concat(at, "time ", time, " is outside the clip's 0 to ", length, " s");
            return false;
        }
        // Locate depends on strictly rising times: its binary search needs sorted keys, and two
        // equal times would make it divide by zero.
        if (!out.times.empty() && time <= out.times.back()) {
            error = Concat(at, "time ", time, " does not come after ", out.times.back());
            return false;
        }
        T value{};
        if (!parseValue(key[1], value, error)) {
            error = at + error;
            return false;
        }
        out.times.push_back(time);
        out.values.push_back(value);
    }
    return true;
}

// Flips each rotation key onto the same side of the quaternion sphere as the one before, so
// interpolating between neighbours never needs the check and always takes the short way.
void AlignHemispheres(std::vector<Quaternion>& keys) {
    // A quaternion and its negative are the same rotation, so a flip changes no pose. The walk
    // must go forward, because a key is compared with its predecessor after that one may have been
    // flipped.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (glm::dot(keys[i - 1], keys[i]) < 0) keys[i] = -keys[i];
    }
}

bool ParseTrack(const std::string& bone, const Json& json, float length, AnimationClip::Track& track,
                std::string& error) {
    track.bone = bone;
    if (!json.is_object()) {
        error = "expected an object with \"rotation\" and/or \"position\" keys, got " + DescribeJson(json);
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        bool ok = true;
        if (key == "rotation") {
            ok = ParseChannel(value, length, track.rotation, ParseEuler, error);
        } else if (key == "position") {
            ok = ParseChannel(value, length, track.position, ParsePosition, error);
        } else {
            error = "unknown key '" + key + "' (a bone has \"rotation\" and \"position\")";
            return false;
        }
        if (!ok) {
            error = key + " " + error;
            return false;
        }
    }
    if (track.rotation.empty() && track.position.empty()) {
        error = "has neither \"rotation\" nor \"position\" keys";
        return false;
    }
    AlignHemispheres(track.rotation.values);
    return true;
}

// Without this check a misspelt optional key, such as "lop" for "loop", would load quietly and
// leave the default in place.
bool CheckTopLevelKeys(const Json& json, std::string& error) {
    static const char* const kKeys[] = {"length", "loop", "interpolation", "bones", "events"};
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&key](const char* k) { return key == k; }) ==
            std::end(kKeys)) {
            error = "unknown key '" + key + "' (a clip has length, loop, interpolation, bones, events)";
            return false;
        }
    }
    return true;
}

bool ParseHeader(const Json& json, float& length, bool& loop, AnimationClip::Interpolation& interpolation,
                 std::string& error) {
    const auto lengthIt = json.find("length");
    // The form !(x > 0) makes NaN fail too; infinity would pass it and needs the isfinite check.
    if (lengthIt == json.end() || !lengthIt->is_number() || !(lengthIt->get<float>() > 0) ||
        !std::isfinite(lengthIt->get<float>())) {
        error = "'length' must be a number of seconds above 0";
        return false;
    }
    length = lengthIt->get<float>();
    if (const auto it = json.find("loop"); it != json.end()) {
        if (!it->is_boolean()) {
            error = "'loop' must be true or false, got " + DescribeJson(*it);
            return false;
        }
        loop = it->get<bool>();
    }
    if (const auto it = json.find("interpolation"); it != json.end()) {
        const std::string text = it->is_string() ? it->get<std::string>() : std::string();
        if (text == "linear") {
            interpolation = AnimationClip::Interpolation::Linear;
        } else if (text == "smooth") {
            interpolation = AnimationClip::Interpolation::Smooth;
        } else {
            error = "'interpolation' must be \"linear\" or \"smooth\", got " + DescribeJson(*it);
            return false;
        }
    }
    return true;
}

bool ParseEvents(const Json& json, float length, std::vector<AnimationClip::Event>& events, std::string& error) {
    const auto list = json.find("events");
    if (list == json.end()) return true;
    if (!list->is_array()) {
        error = "'events' must be a list of {\"time\", \"method\"}";
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& item = (*list)[i];
        const std::string where = "event " + std::to_string(i) + ": ";
        // For an item that is not an object both iterators are end(), and the test below stops at
        // !is_object() before using them. Its size test refuses extra keys.
        const auto time = item.is_object() ? item.find("time") : item.end();
        const auto method = item.is_object() ? item.find("method") : item.end();
        if (!item.is_object() || time == item.end() || method == item.end() || !time->is_number() ||
            !method->is_string() || item.size() != 2) {
            error = where + "must be {\"time\": seconds, \"method\": \"Type.Method\"}, got " + DescribeJson(item);
            return false;
        }
        const float at = time->get<float>();
        if (!(at >= 0 && at <= length)) {
            error = Concat(where, "time ", at, " is outside the clip's 0 to ", length, " s");
            return false;
        }
        const std::string name = method->get<std::string>();
        // The event keeps the name alone, not the result of this lookup. The method must be
        // registered before the clip is parsed, or the whole clip is refused.
        if (!MethodRegistry::Instance().Find(name)) {
            error = where + "unknown method '" + name + "'";
            return false;
        }
        events.push_back({at, name});
    }
    return true;
}

float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

bool AnimationClip::Parse(const Json& json, std::string name, AnimationClip& out, std::string& error) {
    // Built locally and moved to out at the very end, so a failed parse leaves the caller's clip
    // as it was.
    AnimationClip clip;
    clip.name_ = std::move(name);
    if (!json.is_object()) {
        error = "a clip must be an object, got " + DescribeJson(json);
        return false;
    }
    if (!CheckTopLevelKeys(json, error)) return false;
    if (!ParseHeader(json, clip.length_, clip.loop_, clip.interpolation_, error)) return false;
    const auto bones = json.find("bones");
    if (bones == json.end() || !bones->is_object()) {
        error = "'bones' must be an object of bone name to keys";
        return false;
    }
    for (const auto& [bone, keys] : bones->items()) {
        Track track;
        if (!ParseTrack(bone, keys, clip.length_, track, error)) {
            error = "bone '" + bone + "': " + error;
            return false;
        }
        clip.tracks_.push_back(std::move(track));
    }
    if (!ParseEvents(json, clip.length_, clip.events_, error)) return false;
    clip.GroupKeySets();
    out = std::move(clip);
    return true;
}

float AnimationClip::ClipTime(float normalizedTime) const {
    if (loop_) {
        // Using floor wraps negative times forward as well: -0.25 gives 0.75. With a length of
        // 0.6, 2.25 gives 0.15 s, and exactly 1 gives 0, the start.
        const float fraction = normalizedTime - std::floor(normalizedTime);
        return fraction * length_;
    }
    return std::clamp(normalizedTime, 0.0f, 1.0f) * length_;
}

AnimationClip::Segment AnimationClip::Locate(const std::vector<float>& times, float clipTime) const {
    Segment at;
    // Written so that NaN takes the first key: every comparison with it is false, and the
    // search below would step past the last one.
    if (!(clipTime > times.front())) return at;
    // The blend stays 0 on the last key, which keeps the samplers from reading values[index + 1]
    // past the end.
    if (clipTime >= times.back()) {
        at.index = times.size() - 1;
        return at;
    }
    const auto after = std::upper_bound(times.begin(), times.end(), clipTime);
    // The two returns above guarantee a key after clipTime that is not the first. With keys at 0,
    // 0.3 and 0.6, a time of 0.375 finds position 2, so index is 1 and t is 0.075 / 0.3 = 0.25.
    at.index = static_cast<size_t>(after - times.begin()) - 1;
    const float t = (clipTime - times[at.index]) / (times[at.index + 1] - times[at.index]);
    at.blend = interpolation_ == Interpolation::Smooth ? SmoothStep(t) : t;
    return at;
}

void AnimationClip::LocateKeySets(float clipTime, Segment* out) const {
    for (size_t i = 0; i < keySets_.size(); ++i) out[i] = Locate(keySets_[i], clipTime);
}

void AnimationClip::GroupKeySets() {
    keySets_.clear();
    const auto group = [this](auto& channel) {
        // An empty channel keeps keySet 0 although that set is not its own, so test empty() before
        // using the index.
        if (channel.empty()) return;
        const auto same = std::find(keySets_.begin(), keySets_.end(), channel.times);
        // Without a match this is the index the new set is about to get, and it must be taken
        // before push_back invalidates the iterator. Two bones keyed at 0, 0.3, 0.6 share set 0;
        // one keyed at 0, 0.6 then gets set 1.
        channel.keySet = static_cast<int>(same - keySets_.begin());
        if (same == keySets_.end()) keySets_.push_back(channel.times);
    };
    for (Track& track : tracks_) {
        group(track.rotation);
        group(track.position);
    }
}

}  // namespace platform

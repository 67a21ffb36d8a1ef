/*
 * Converts JSON values from content files into typed field values and back, and words the messages
 * for values that do not fit. The Load functions check the JSON kind first and assign the output
 * only once the value is accepted, so a rejected value leaves the field as it was and returns
 * false with the error filled in. Vectors, rotations and colour lists share LoadFloats for their
 * number lists. The detail helpers find the object that owns a reference target, so that a
 * reference can be saved as a path.
 */
#include "platform/core/fields.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/bounded_read.h"
#include "platform/core/component.h"
#include "platform/core/log.h"

namespace platform {

// Strings and numbers are shown as dumped JSON, so a string keeps its quotes and escapes. Lists
// give only their length and objects no content, which keeps nested data out of messages.
std::string DescribeJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        // Clipped: a value megabytes long would flood the message.
        case Json::value_t::string: return "string " + ClippedText(value.dump());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number " + ClippedText(value.dump());
        case Json::value_t::array: return "a list of " + std::to_string(value.size());
        case Json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

namespace detail {

// `out` must point at `count` consecutive floats; the vector codecs pass the address of x and rely
// on the other members following it. With allowScalar, one number fills every slot: 2 with count 3
// gives 2, 2, 2.
bool LoadFloats(const Json& value, float* out, int count, bool allowScalar, std::string& error) {
    if (allowScalar && value.is_number()) {
        for (int i = 0; i < count; ++i) out[i] = value.get<float>();
        return true;
    }
    if (!value.is_array() || static_cast<int>(value.size()) != count) {
        error = Concat("expected a list of ", count, " numbers", allowScalar ? " or one number" : "", ", got ",
                       DescribeJson(value));
        return false;
    }
    // Checked in a pass of its own before anything is written, so a bad last element cannot leave
    // `out` half filled.
    for (int i = 0; i < count; ++i) {
        if (!value[static_cast<size_t>(i)].is_number()) {
            error = Concat("expected a list of ", count, " numbers, element ", i, " is ",
                           DescribeJson(value[static_cast<size_t>(i)]));
            return false;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = value[static_cast<size_t>(i)].get<float>();
    return true;
}

std::string PathOf(const GameObject* object) { return object ? object->Path() : std::string(); }

// A null object fails both casts and gives null, which PathOf turns into an empty path.
const GameObject* OwnerOf(const Object* object) {
    if (const auto* game = dynamic_cast<const GameObject*>(object)) return game;
    if (const auto* component = dynamic_cast<const Component*>(object)) return component->gameObject();
    return nullptr;
}

// Dereferences its argument, so it must not be null; the reference codec's Save tests the target
// first.
const GameObject* OwnerOf(const Transform* transform) { return transform->gameObject(); }

}  // namespace detail

bool FieldCodec<bool>::Load(const Json& v, bool& out, FieldLoadContext&, std::string& error) {
    if (!v.is_boolean()) {
        error = "expected true or false, got " + DescribeJson(v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool FieldCodec<int>::Load(const Json& v, int& out, FieldLoadContext&, std::string& error) {
    // 3.0 is accepted (some tools write whole numbers that way); 3.5 is not an integer.
    if (v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())) {
        // The range is compared as double, which holds every int exactly, so the conversion below
        // cannot overflow. 3000000000 is a whole number but fails here.
        const double d = v.get<double>();
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v.is_number_integer() ? v.get<long long>() : static_cast<long long>(d));
            return true;
        }
        error = "integer out of range: " + v.dump();
        return false;
    }
    error = "expected an integer, got " + DescribeJson(v);
    return false;
}

bool FieldCodec<float>::Load(const Json& v, float& out, FieldLoadContext&, std::string& error) {
    if (!v.is_number()) {
        error = "expected a number, got " + DescribeJson(v);
        return false;
    }
    out = v.get<float>();
    return true;
}

bool FieldCodec<double>::Load(const Json& v, double& out, FieldLoadContext&, std::string& error) {
    if (!v.is_number()) {
        error = "expected a number, got " + DescribeJson(v);
        return false;
    }
    out = v.get<double>();
    return true;
}

bool FieldCodec<std::string>::Load(const Json& v, std::string& out, FieldLoadContext&, std::string& error) {
    if (!v.is_string()) {
        error = "expected a string, got " + DescribeJson(v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool FieldCodec<Quaternion>::Load(const Json& v, Quaternion& out, FieldLoadContext&, std::string& error) {
    Vector3 degrees;
    if (!detail::LoadFloats(v, &degrees.x, 3, false, error)) {
        error = "expected Euler angles in degrees [x, y, z]: " + error;
        return false;
    }
    out = Euler(degrees);
    return true;
}

// Different angle triples can describe one rotation, so the saved angles may differ from those
// loaded.
Json FieldCodec<Quaternion>::Save(const Quaternion& v) {
    const Vector3 degrees = ToEuler(v);
    return {degrees.x, degrees.y, degrees.z};
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Hex channels are scaled to 0..1: "#FF8000" gives 1, 128/255 (about 0.502), 0 and alpha 1. List
// values are taken as they are, without scaling or clamping.
bool ParseColor(const Json& value, Color& out, std::string& error) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        const bool shapeOk = text.size() >= 1 && text[0] == '#' && (text.size() == 7 || text.size() == 9);
        float channels[4] = {0, 0, 0, 1};
        bool digitsOk = shapeOk;
        // The accepted lengths 7 and 9 leave whole digit pairs after '#', so i + 1 stays inside
        // the text. i = 1, 3, 5, 7 map to channels 0 to 3.
        for (size_t i = 1; digitsOk && i < text.size(); i += 2) {
            const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            digitsOk = hi >= 0 && lo >= 0;
            if (digitsOk) channels[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!digitsOk) {
            error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(value);
            return false;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha starts at 1, so a three-number list gives an opaque colour.
        float channels[4] = {0, 0, 0, 1};
        if (!detail::LoadFloats(value, channels, static_cast<int>(value.size()), false, error)) return false;
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    error = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + DescribeJson(value);
    return false;
}

bool FieldCodec<Color>::Load(const Json& v, Color& out, FieldLoadContext&, std::string& error) {
    return ParseColor(v, out, error);
}

// Written as four numbers, a form ParseColor reads back, so values outside 0..1 survive where hex
// digits could not hold them.
Json FieldCodec<Color>::Save(const Color& v) { return {v.r, v.g, v.b, v.a}; }

}  // namespace platform

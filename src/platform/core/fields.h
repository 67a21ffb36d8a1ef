#pragma once
// Declared fields: a component lists its fields once, by name, in Fields(FieldVisitor&):
//
//     void Fields(FieldVisitor& f) override {
//         f("speed", speed);        // float, units per second
//         f("target", target);      // Ref<Transform>
//         f.Cloned("bullet", bullet);  // Ref<GameObject> it clones (checked at load)
//     }
//
// That one list serves loading from content files, cloning and the debug dump. Supported
// field types are those with a FieldCodec: bool, int, float, double, std::string, Vector2/3/4,
// Quaternion (Euler degrees in files), Color ("#RRGGBB[AA]" or [r, g, b, a]), enums with
// EnumNames, std::vector of any of these, and Ref<T> (an object path in files). Other modules
// add codecs by specialising FieldCodec.
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

using Json = nlohmann::json;

class GameObject;

// What loading needs besides the value: references are resolved in a second pass, once every
// object of the file exists.
class FieldLoadContext {
public:
    virtual ~FieldLoadContext() = default;
    using Resolver = bool (*)(void* field, GameObject* target, std::string& error);
    // Queues `field` to be set from the object at `path` (null path: stays empty).
    virtual void DeferReference(void* field, std::string path, Resolver resolve) = 0;
};

struct FieldType {
    const char* name;
    // Sets the field from a file value; false with a message on a value of the wrong type.
    bool (*load)(const Json& value, void* field, FieldLoadContext& context, std::string& error);
    Json (*save)(const void* field);
    // Copies a field from one component to its clone; references into the cloned tree are remapped.
    void (*copy)(const void* from, void* to);
};

template <class T, class Enable = void>
struct FieldCodec;  // specialise: static const char* Name(); Load(json, T&, ctx, error); Save(const T&); Copy(const T&, T&)

template <class T>
const FieldType& FieldTypeOf() {
    static const FieldType type{
        FieldCodec<T>::Name(),
        [](const Json& value, void* field, FieldLoadContext& context, std::string& error) {
            return FieldCodec<T>::Load(value, *static_cast<T*>(field), context, error);
        },
        [](const void* field) { return FieldCodec<T>::Save(*static_cast<const T*>(field)); },
        [](const void* from, void* to) { FieldCodec<T>::Copy(*static_cast<const T*>(from), *static_cast<T*>(to)); },
    };
    return type;
}

// Marks a reference the component cannot do without: f("LM", LM, kNeeded). It loads, clones
// and dumps as any field; a scene or template that leaves it empty is reported when it loads
// (UnsetNeededReferences), naming the object and the field, instead of the component quietly
// doing nothing where it would use it.
struct Needed {};
inline constexpr Needed kNeeded{};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    template <class T>
    void operator()(const char* name, T& value) {
        Field(name, &value, FieldTypeOf<T>());
    }
    template <class T>
    void operator()(const char* name, T& value, Needed) {
        Field(name, &value, FieldTypeOf<T>());
        NeededField(name, &value, FieldTypeOf<T>());
    }
    // A field naming what the component clones (a template, or an object to copy), declared
    // so: content loading follows it to its end and refuses what would clone itself again.
    template <class T>
    void Cloned(const char* name, T& value) {
        ClonedField(name, &value, FieldTypeOf<T>());
    }
    template <class T>
    void Cloned(const char* name, T& value, Needed) {
        ClonedField(name, &value, FieldTypeOf<T>());
        NeededField(name, &value, FieldTypeOf<T>());
    }
    virtual void Field(const char* name, void* value, const FieldType& type) = 0;
    virtual void ClonedField(const char* name, void* value, const FieldType& type) { Field(name, value, type); }
    // Called after Field (or ClonedField) for a field marked kNeeded.
    virtual void NeededField(const char* /*name*/, const void* /*value*/, const FieldType& /*type*/) {}
};

// A short description of a file value for messages: `string "fast"`, `number 3.5`.
std::string DescribeJson(const Json& value);

// ---- codecs of plain values ----

namespace detail {
template <class T>
struct PlainCopy {
    static void Copy(const T& from, T& to) { to = from; }
};
bool LoadFloats(const Json& value, float* out, int count, bool allowScalar, std::string& error);
}  // namespace detail

template <>
struct FieldCodec<bool> : detail::PlainCopy<bool> {
    static const char* Name() { return "bool"; }
    static bool Load(const Json& v, bool& out, FieldLoadContext&, std::string& error);
    static Json Save(bool v) { return v; }
};

template <>
struct FieldCodec<int> : detail::PlainCopy<int> {
    static const char* Name() { return "int"; }
    static bool Load(const Json& v, int& out, FieldLoadContext&, std::string& error);
    static Json Save(int v) { return v; }
};

template <>
struct FieldCodec<float> : detail::PlainCopy<float> {
    static const char* Name() { return "float"; }
    static bool Load(const Json& v, float& out, FieldLoadContext&, std::string& error);
    static Json Save(float v) { return v; }
};

template <>
struct FieldCodec<double> : detail::PlainCopy<double> {
    static const char* Name() { return "double"; }
    static bool Load(const Json& v, double& out, FieldLoadContext&, std::string& error);
    static Json Save(double v) { return v; }
};

template <>
struct FieldCodec<std::string> : detail::PlainCopy<std::string> {
    static const char* Name() { return "string"; }
    static bool Load(const Json& v, std::string& out, FieldLoadContext&, std::string& error);
    static Json Save(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vector2> : detail::PlainCopy<Vector2> {
    static const char* Name() { return "Vector2"; }
    static bool Load(const Json& v, Vector2& out, FieldLoadContext&, std::string& error) {
        return detail::LoadFloats(v, &out.x, 2, false, error);
    }
    static Json Save(const Vector2& v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vector3> : detail::PlainCopy<Vector3> {
    static const char* Name() { return "Vector3"; }
    static bool Load(const Json& v, Vector3& out, FieldLoadContext&, std::string& error) {
        return detail::LoadFloats(v, &out.x, 3, false, error);
    }
    static Json Save(const Vector3& v) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<Vector4> : detail::PlainCopy<Vector4> {
    static const char* Name() { return "Vector4"; }
    static bool Load(const Json& v, Vector4& out, FieldLoadContext&, std::string& error) {
        return detail::LoadFloats(v, &out.x, 4, false, error);
    }
    static Json Save(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};

// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quaternion> : detail::PlainCopy<Quaternion> {
    static const char* Name() { return "rotation"; }
    static bool Load(const Json& v, Quaternion& out, FieldLoadContext&, std::string& error);
    static Json Save(const Quaternion& v);
};

template <>
struct FieldCodec<Color> : detail::PlainCopy<Color> {
    static const char* Name() { return "Color"; }
    static bool Load(const Json& v, Color& out, FieldLoadContext&, std::string& error);
    static Json Save(const Color& v);
};
bool ParseColor(const Json& value, Color& out, std::string& error);

// Enums: specialise EnumNames<E> with `static constexpr const char* names[]`, listed in the
// order of their values from 0. Files may give the name or the number.
template <class E>
struct EnumNames;

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : detail::PlainCopy<E> {
    static const char* Name() { return "enum"; }
    static bool Load(const Json& v, E& out, FieldLoadContext&, std::string& error) {
        const auto& names = EnumNames<E>::names;
        const int count = static_cast<int>(std::extent_v<std::remove_reference_t<decltype(names)>>);
        if (v.is_number_integer()) {
            const auto n = v.get<long long>();
            if (n >= 0 && n < count) {
                out = static_cast<E>(n);
                return true;
            }
        } else if (v.is_string()) {
            for (int i = 0; i < count; ++i) {
                if (v.get<std::string>() == names[i]) {
                    out = static_cast<E>(i);
                    return true;
                }
            }
        }
        error = "expected one of";
        for (int i = 0; i < count; ++i) error += std::string(i ? ", " : " ") + names[i];
        error += ", got " + DescribeJson(v);
        return false;
    }
    static Json Save(E v) {
        const auto i = static_cast<size_t>(v);
        return EnumNames<E>::names[i];
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string& NameStorage() {
        static std::string name = std::string("list of ") + FieldCodec<T>::Name();
        return name;
    }
    static const char* Name() { return NameStorage().c_str(); }
    static bool Load(const Json& v, std::vector<T>& out, FieldLoadContext& context, std::string& error) {
        if (!v.is_array()) {
            error = std::string("expected a list, got ") + DescribeJson(v);
            return false;
        }
        // Sized once before any element loads: deferred references keep pointers into it.
        out.assign(v.size(), T{});
        for (size_t i = 0; i < v.size(); ++i) {
            if (!FieldCodec<T>::Load(v[i], out[i], context, error)) {
                error = "element " + std::to_string(i) + ": " + error;
                return false;
            }
        }
        return true;
    }
    static Json Save(const std::vector<T>& v) {
        Json out = Json::array();
        for (const T& element : v) out.push_back(FieldCodec<T>::Save(element));
        return out;
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) FieldCodec<T>::Copy(from[i], to[i]);
    }
};

// ---- references ----

namespace detail {
// The clone counterpart of an object being cloned, or null when it is outside the cloned tree.
Object* CloneCounterpartOf(const Object* object);
GameObject* CloneCounterpartOf(const Transform* transform);
// The registered name of a component type, for messages ("Animator"); "component" if none.
std::string ComponentTypeName(const std::type_info& type);
std::string PathOf(const GameObject* object);
const GameObject* OwnerOf(const Object* object);
const GameObject* OwnerOf(const Transform* transform);
}  // namespace detail

template <class T>
struct FieldCodec<Ref<T>> {
    static const char* Name();
    static bool Load(const Json& v, Ref<T>& out, FieldLoadContext& context, std::string& error) {
        out = nullptr;
        if (v.is_null()) return true;
        if (!v.is_string()) {
            error = std::string("expected an object path or null, got ") + DescribeJson(v);
            return false;
        }
        context.DeferReference(&out, v.get<std::string>(), &Resolve);
        return true;
    }
    static bool Resolve(void* field, GameObject* target, std::string& error);
    static Json Save(const Ref<T>& v) {
        T* target = v.get();
        if (!target) return nullptr;
        return detail::PathOf(detail::OwnerOf(target));
    }
    static void Copy(const Ref<T>& from, Ref<T>& to);
};

}  // namespace platform

#include "platform/core/game_object.h"

namespace platform {

template <class T>
const char* FieldCodec<Ref<T>>::Name() {
    if constexpr (std::is_same_v<T, GameObject>) {
        return "GameObject reference";
    } else if constexpr (std::is_same_v<T, Transform>) {
        return "Transform reference";
    } else {
        return "component reference";
    }
}

template <class T>
bool FieldCodec<Ref<T>>::Resolve(void* field, GameObject* target, std::string& error) {
    auto& out = *static_cast<Ref<T>*>(field);
    if constexpr (std::is_same_v<T, GameObject>) {
        out = target;
    } else if constexpr (std::is_same_v<T, Transform>) {
        out = target->transform();
    } else {
        T* component = target->GetComponent<T>();
        if (!component) {
            error = "object '" + target->Path() + "' has no " + detail::ComponentTypeName(typeid(T));
            return false;
        }
        out = component;
    }
    return true;
}

template <class T>
void FieldCodec<Ref<T>>::Copy(const Ref<T>& from, Ref<T>& to) {
    T* target = from.get();
    if (!target) {
        to = nullptr;
        return;
    }
    if constexpr (std::is_same_v<T, Transform>) {
        GameObject* counterpart = detail::CloneCounterpartOf(target);
        to = counterpart ? counterpart->transform() : target;
    } else {
        Object* counterpart = detail::CloneCounterpartOf(target);
        to = counterpart ? static_cast<T*>(counterpart) : target;
    }
}

}  // namespace platform

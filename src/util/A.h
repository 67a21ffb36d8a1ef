#pragma once
// The game's static utility class.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "flow/Data.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class BoxCollider;
class GameObject;
class RectTransform;
class Rigidbody;
class Transform;
}

// One element under the pointer, topmost first in a hit list.
struct UIRaycastResult {
    platform::GameObject* gameObject = nullptr;
};

class A {
public:
    // ---- saved values ----

    // The saved value of `key`, or its default while nothing is stored; no value for a key
    // without a default. T must be the type of the key's default.
    template <class T>
    static std::optional<T> GetData(Data key);
    // Stores `value` under the key's text, encoded by the type of the key's default. A key
    // without a default, or a value of another type than its default, is ignored.
    static void SetData(Data key, const DataValue& value);
    // Stores every value of the table in one step: a game killed meanwhile keeps all of them or
    // none. Each entry follows the rules of the single SetData.
    static void SetData(const DataTable& values);
    // "(1.5, 2, -3)" or "1.5, 2, -3" to a vector; parts that are missing or not numbers read as 0.
    static platform::Vector3 String2Vector3(std::string_view text);
    static std::string Vector3String(const platform::Vector3& value);

    // ---- user-interface hit test ----

    // Every user-interface element under the pointer's current position, topmost first.
    static std::vector<UIRaycastResult> GetEventSystemRaycastResults();
    // True as soon as one hit's object carries the tag "Settings".
    static bool IsPointerOverUIElement(const std::vector<UIRaycastResult>& hits);
    static bool IsOverUI();

    // ---- 3-vectors (per component) ----

    static platform::Vector3 ChangeX(float x, const platform::Vector3& v) { return {x, v.y, v.z}; }
    static platform::Vector3 ChangeY(float y, const platform::Vector3& v) { return {v.x, y, v.z}; }
    static platform::Vector3 ChangeZ(float z, const platform::Vector3& v) { return {v.x, v.y, z}; }
    static platform::Vector3 ChangeXY(float x, float y, const platform::Vector3& v) { return {x, y, v.z}; }
    static platform::Vector3 ChangeXZ(float x, float z, const platform::Vector3& v) { return {x, v.y, z}; }
    static platform::Vector3 ChangeYZ(float y, float z, const platform::Vector3& v) { return {v.x, y, z}; }
    static platform::Vector3 NullifyX(const platform::Vector3& v) { return {0, v.y, v.z}; }
    static platform::Vector3 NullifyY(const platform::Vector3& v) { return {v.x, 0, v.z}; }
    static platform::Vector3 NullifyZ(const platform::Vector3& v) { return {v.x, v.y, 0}; }
    static platform::Vector3 Median(const platform::Vector3& v0, const platform::Vector3& v1);
    // t is not clamped: values outside 0..1 extrapolate.
    static platform::Vector3 Lerp(const platform::Vector3& a, const platform::Vector3& b, float t);
    // The quadratic Bezier point with control point b.
    static platform::Vector3 QuadraticLerp(const platform::Vector3& a, const platform::Vector3& b,
                                           const platform::Vector3& c, float t);
    // The cubic Bezier point with control points b and c.
    static platform::Vector3 CubicCurve(const platform::Vector3& a, const platform::Vector3& b,
                                        const platform::Vector3& c, const platform::Vector3& d, float t);

    // ---- numbers ----

    static int Sign(bool a) { return a ? 1 : -1; }
    // Maps value from [from1, to1] onto [from2, to2] without clamping; from1 == to1 divides by zero.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    static float EaseIn(float t) { return t * t; }
    // 0 at both ends, 1 in the middle: (2u)^2 with u the distance to the nearer end.
    static float Spike(float t);
    // raw % clampMax with the sign of raw (-7, 3 gives -1); clampMax 0 gives raw, -1 gives 0.
    static int LoopInteger(int raw, int clampMax);

    // ---- angles, in degrees ----

    // Degrees per radian, in single precision.
    static constexpr float RadDeg = 57.29578f;

    static float Atan2(float y, float x);
    // One step only: 540 gives 180, not a full wrap.
    static float NormalAngle(float raw) { return raw > 180 ? raw - 360 : raw; }
    // f wrapped into [0, n] for n >= 0, into [n, 0] for n < 0; 0 for n == 0.
    static float RepN(float f, float n);
    // f wrapped into the span from a to b, upwards when b > a, downwards when b < a.
    static float RepAB(float f, float a, float b);
    // f wrapped into the full turn from a: clockwise (upwards) when cw, otherwise downwards.
    static float Rep(float f, float a, bool cw);
    // With isEngine, converts between a counter-clockwise angle from +x and a clockwise angle
    // from +y (the conversion is its own inverse); both results lie in [0, 360].
    static float EngineOrReal(float ang, bool isEngine);
    // The direction from a to b in the x-y plane (z ignored), through EngineOrReal.
    static float LookForward(const platform::Vector3& a, const platform::Vector3& b, bool isEngine);

    // ---- random draws, all from the engine's shared source ----

    static float RangeF(float mn, float mx);  // in [mn, mx]
    static int RangeI(int mn, int mx);        // in [mn, mx)
    // True with probability p percent: never for p <= 0, always for p >= 100.
    static bool randomChance(float p);
    static bool randomBool();
    static float randomSign();  // -1 or 1
    // popCount distinct values of 0..length-1 (popCount clamped to 0..length), in drawing order
    // or sorted ascending.
    static std::vector<int> RandomPopNumbers(int popCount, int length, bool sort);
    // popCount distinct values of 0..length-1 that are not in excl; fewer when fewer remain.
    static std::vector<int> RandomPopNumbersExcl(int popCount, int length, const std::vector<int>& excl);
    // Appends min(count, rangeTo) distinct values of 0..rangeTo-1 to orig.
    static void AddRandomRangeToList(std::vector<int>& orig, int count, int rangeTo);

    // ---- geometry ----

    // A sunflower spiral of count points over the horizontal disc of radius around center:
    // the first point is center, the last lies on the rim.
    static std::vector<platform::Vector3> DistributePos(const platform::Vector3& center, int count, float radius);
    // dir turned by angle degrees about the axis towards, expressed in dir's own frame:
    // towards = up turns it about its own up axis.
    static platform::Vector3 DirToRotatedDir(const platform::Vector3& dir, const platform::Vector3& towards,
                                             float angle);

    // ---- camera and canvas ----

    // Where the main camera's ray through a screen point (pixels) meets the plane of world
    // z = z; the zero vector when it misses the plane in front of the camera or there is no
    // main camera.
    static platform::Vector3 ScreenToWorld(float x, float y, float z);
    // The same for a viewport point (0..1 across the view).
    static platform::Vector3 ViewportToWorld(float x, float y, float z);
    // x and y of the point in the element's plane under the element's own screen position,
    // seen from the main camera; (0, 0) when there is no such point or no main camera.
    static platform::Vector2 GetWorldPositionOfCanvasElement(const platform::RectTransform* element);

    // ---- scene objects ----

    // Pushes every body away from center with an impulse of a random strength within 25% of
    // force; a body at center itself gets no push, a null entry is skipped.
    static void ApplyExplosion(const std::vector<platform::Rigidbody*>& rbs, const platform::Vector3& center,
                               float force);
    // The entry nearest to from among those closer than 1000 units, ties to the earlier one;
    // when none is that close, the first entry (even if it was destroyed). Null for an empty list.
    static platform::Transform* Nearest(const platform::Vector3& from,
                                        const std::vector<platform::Ref<platform::Transform>>& ts);
    // Two debug lines: on which side of t and whether ahead of or behind it other lies.
    static void HitDir(const platform::Transform* t, const platform::Transform* other);
    // Sizes the object's box collider (added if missing) to the meshes below it, measured in the
    // object's own frame: every mesh renderer on it and its active children, or with skinMesh the
    // first skinned mesh renderer only. The box always holds the object's origin.
    static platform::BoxCollider* FitColliderToChildren(platform::GameObject* parentObject, bool skinMesh);

    // ---- colours ----

    // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (either case); anything else is logged and
    // gives white.
    static platform::Color HexToColor(std::string_view st);
    // Replaces the hue (which 0), the saturation (1) or the value (anything else) of col, each
    // 0..1; the result is opaque.
    static platform::Color ChangeHSV(const platform::Color& col, float val, int which);

    // ---- text and files ----

    // The minutes and seconds of floor(time) within its hour, "mm:ss" (75.9 gives "01:15",
    // 3661 gives "01:01"), with a minus sign for negative times; "00:00" for a time that is
    // not a number.
    static std::string TimeStr(float time);
    // Makes the folder and any missing parents; true when the folder exists afterwards. A
    // failure is logged with the path and the reason.
    static bool CreateDirectory(const std::filesystem::path& path);

private:
    static std::optional<DataValue> ReadData(Data key);
    static float Flip(float x) { return 1 - x; }
};

template <class T>
std::optional<T> A::GetData(Data key) {
    const std::optional<DataValue> value = ReadData(key);
    if (!value) return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value)) return *typed;
    return std::nullopt;  // asked for another type than the key's default
}

#pragma once
// The game's static utility class.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "flow/Data.h"
#include "platform/core/math.h"

namespace platform {
class GameObject;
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
    // "(1.5, 2, -3)" or "1.5, 2, -3" to a vector; parts that are missing or not numbers read as 0.
    static platform::Vector3 String2Vector3(std::string_view text);
    static std::string Vector3String(const platform::Vector3& value);

    // ---- user-interface hit test ----

    // Every user-interface element under the pointer's current position, topmost first.
    static std::vector<UIRaycastResult> GetEventSystemRaycastResults();
    // True as soon as one hit's object carries the tag "Settings".
    static bool IsPointerOverUIElement(const std::vector<UIRaycastResult>& hits);
    static bool IsOverUI();

private:
    static std::optional<DataValue> ReadData(Data key);
};

template <class T>
std::optional<T> A::GetData(Data key) {
    const std::optional<DataValue> value = ReadData(key);
    if (!value) return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value)) return *typed;
    return std::nullopt;  // asked for another type than the key's default
}

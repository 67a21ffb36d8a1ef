#pragma once
// The keys of the saved values and their defaults. The type of a key's default decides how
// its value is encoded in the preference store.
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/math.h"

enum class Data : int32_t {
    Level = 0,        // the level to play next, from 1
    Vibration = 1,    // haptic feedback on
    FirstLaunch = 2,  // nothing has been launched on this install before
    Diamond = 3,      // the diamond total
    Sound = 4,        // sound on
};

// A saved value or default: bool, integer, float, text or 3-vector.
using DataValue = std::variant<bool, int, float, std::string, platform::Vector3>;
using DataTable = std::map<Data, DataValue>;

// The key text in the preference store: the constant's name, exactly.
const char* DataKey(Data key);

// The lowest value an integer key can sensibly hold, if it has one: Level counts from 1, so a
// saved 0 or -5 is damage and reads as the default.
std::optional<int> DataLowest(Data key);

// The defaults, built once per process on first use: Level 1, Vibration true,
// FirstLaunch true, Diamond 0, Sound true.
const DataTable& DataDefaults();

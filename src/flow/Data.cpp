/*
 * Looks up a saved key's store text, lower bound and default.
 */
#include "flow/Data.h"

const char* DataKey(Data key) {
    switch (key) {
        case Data::Level: return "Level";
        case Data::Vibration: return "Vibration";
        case Data::FirstLaunch: return "FirstLaunch";
        case Data::Diamond: return "Diamond";
        case Data::Sound: return "Sound";
    }
    // Reached only by a value outside the enum.
    return "";
}

std::optional<int> DataLowest(Data key) {
    if (key == Data::Level) return 1;
    return std::nullopt;
}

const DataTable& DataDefaults() {
    static const DataTable defaults = [] {
        DataTable table;
        table.emplace(Data::Level, DataValue(1));
        // The literal's type picks the variant's alternative: true stores a bool, 0 an int.
        table.emplace(Data::Vibration, DataValue(true));
        table.emplace(Data::FirstLaunch, DataValue(true));
        table.emplace(Data::Diamond, DataValue(0));
        table.emplace(Data::Sound, DataValue(true));
        return table;
    }();
    return defaults;
}

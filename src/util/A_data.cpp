// The saved values: the preference store, driven by the table of defaults.
#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "platform/store/prefs.h"
#include "util/A.h"

namespace {

// How each type of default is kept in the store.
struct Reader {
    Data id;
    const char* key;
    // Only a stored 1 reads as true; any other number is false.
    DataValue operator()(bool fallback) const { return platform::Prefs::GetInt(key, fallback ? 1 : 0) == 1; }
    DataValue operator()(int fallback) const {
        const int value = platform::Prefs::GetInt(key, fallback);
        // A stored number below the key's lowest is logged and replaced by the default for this
        // read; the stored entry itself is left alone.
        const std::optional<int> lowest = DataLowest(id);
        if (!lowest || value >= *lowest) return value;
        platform::Log::Warning(platform::Concat("saved data: '", key, "' holds ", value, ", below its lowest value ",
                                                *lowest, "; using ", fallback, " instead"));
        return fallback;
    }
    DataValue operator()(float fallback) const { return platform::Prefs::GetFloat(key, fallback); }
    DataValue operator()(const std::string& fallback) const { return platform::Prefs::GetString(key, fallback); }
    DataValue operator()(const platform::Vector3& fallback) const {
        return A::String2Vector3(platform::Prefs::GetString(key, A::Vector3String(fallback)));
    }
};

// Must mirror Reader type by type, or a saved value would not read back. It only fills the batch;
// nothing reaches the store until Apply.
struct Writer {
    platform::PreferenceChanges& changes;
    const char* key;
    void operator()(bool value) const { changes.SetInt(key, value ? 1 : 0); }
    void operator()(int value) const { changes.SetInt(key, value); }
    void operator()(float value) const { changes.SetFloat(key, value); }
    void operator()(const std::string& value) const { changes.SetString(key, value); }
    void operator()(const platform::Vector3& value) const { changes.SetString(key, A::Vector3String(value)); }
};

// Encoded by the default's type: a key without a default, or a value of another type, has no
// encoding to go by and is left out.
void AddChange(platform::PreferenceChanges& changes, Data key, const DataValue& value) {
    const auto it = DataDefaults().find(key);
    // Compares the variant alternatives without converting, so an int given for a float key is
    // dropped.
    if (it == DataDefaults().end() || it->second.index() != value.index()) return;
    std::visit(Writer{changes, DataKey(key)}, value);
}

// The copy gives strtof the terminator a view lacks. Leading spaces and trailing text are
// tolerated: " 2abc" reads as 2.
float ParseNumber(std::string_view part) {
    const std::string text(part);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    return end == text.c_str() ? 0.0f : value;
}

}  // namespace

std::optional<DataValue> A::ReadData(Data key) {
    const auto it = DataDefaults().find(key);
    if (it == DataDefaults().end()) return std::nullopt;
    // Visiting the default selects the Reader overload, so the result holds the default's type,
    // which GetData then matches against T.
    return std::visit(Reader{key, DataKey(key)}, it->second);
}

void A::SetData(Data key, const DataValue& value) {
    platform::PreferenceChanges changes;
    AddChange(changes, key, value);
    platform::Prefs::Apply(changes);
}

void A::SetData(const DataTable& values) {
    platform::PreferenceChanges changes;
    // A skipped entry does not stop the others; all accepted ones share one batch and a single
    // Apply.
    for (const auto& [key, value] : values) AddChange(changes, key, value);
    platform::Prefs::Apply(changes);
}

platform::Vector3 A::String2Vector3(std::string_view text) {
    // Brackets are removed only as a pair: "(1, 2" keeps its bracket, so its first part reads as
    // 0.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    float parts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && !text.empty(); ++i) {
        const size_t comma = text.find(',');
        parts[i] = ParseNumber(text.substr(0, comma));
        // An empty part still takes its place, so "1.5,,3" gives (1.5, 0, 3); anything after a
        // third comma is ignored.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return {parts[0], parts[1], parts[2]};
}

std::string A::Vector3String(const platform::Vector3& value) {
    char text[96];
    // Nine significant digits bring a finite float back exactly. Each number takes at most 15
    // characters, so the text fits the buffer.
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", value.x, value.y, value.z);
    return text;
}

// The JSON store from the page's console and browser tests (web build only):
// window.stairrun.saveData(name, value) and loadData(name) go through DataSaver itself, so a
// test of its files surviving a reload tests the game's own saving.
#include <string>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "util/DataSaver.h"

// Saves the JSON text under the name; 0 when the text is not JSON (nothing is saved).
extern "C" EMSCRIPTEN_KEEPALIVE int stairrun_data_save(const char* name, const char* jsonText) {
    nlohmann::json value = nlohmann::json::parse(jsonText, nullptr, false);
    if (value.is_discarded()) return 0;
    DataSaver::saveData(value, name);
    return 1;
}

// The saved value's JSON text, "null" when there is none. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stairrun_data_load(const char* name) {
    static std::string text;
    const std::optional<nlohmann::json> value = DataSaver::loadData<nlohmann::json>(name);
    text = value ? value->dump() : "null";
    return text.c_str();
}

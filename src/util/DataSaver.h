#pragma once
// Values kept as JSON text files in the folder "data" of the player's data folder, one file
// per name: "<data folder>/data/<name>.txt". A name with "/" in it files the value in
// sub-folders of "data"; a name that would reach outside "data" (a ".." that climbs out of
// it, an absolute path) is refused with a warning, and the call does nothing.
//
// Files are pretty-printed JSON in 7-bit ASCII: every character outside ASCII is written as
// "?", and a byte above 127 reads back as "?".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/fields.h"

class DataSaver {
public:
    DataSaver() = default;

    // Writes the value's JSON (nlohmann's to_json for T) to its file, replacing an earlier one,
    // making the folders it needs. A failure is logged; the caller goes on.
    template <class T>
    static void saveData(const T& dataToSave, std::string_view dataFileName);
    // A new value read from the file; no value when there is none to read. A file that cannot
    // be read or does not hold a T is logged and gives no value.
    template <class T>
    static std::optional<T> loadData(std::string_view dataFileName);
    // True when a file was deleted; false, silently, when there was none.
    static bool deleteData(std::string_view dataFileName);

    // The file that holds a name, or no value, with a warning, for a name that is refused or
    // when there is no data folder to put it in.
    static std::optional<std::filesystem::path> PathOf(std::string_view dataFileName);

private:
    static void WriteText(const std::filesystem::path& file, const std::string& json);
    // The file's text, non-ASCII bytes as "?"; no value when the file is missing (silently) or
    // cannot be read (logged).
    static std::optional<std::string> ReadText(const std::filesystem::path& file);
    static void LogLoadFailure(const std::filesystem::path& file, std::string_view error);
};

template <class T>
void DataSaver::saveData(const T& dataToSave, std::string_view dataFileName) {
    const std::optional<std::filesystem::path> file = PathOf(dataFileName);
    if (!file) return;
    // Bytes that are not valid UTF-8 become U+FFFD rather than an exception, and then "?".
    const platform::Json json = dataToSave;
    WriteText(*file, json.dump(4, ' ', false, platform::Json::error_handler_t::replace));
}

template <class T>
std::optional<T> DataSaver::loadData(std::string_view dataFileName) {
    const std::optional<std::filesystem::path> file = PathOf(dataFileName);
    if (!file) return std::nullopt;
    const std::optional<std::string> text = ReadText(*file);
    if (!text) return std::nullopt;
    // A damaged or foreign file must not take the game down: it reads as nothing saved.
    try {
        return platform::Json::parse(*text).get<T>();
    } catch (const platform::Json::exception& error) {
        LogLoadFailure(*file, error.what());
        return std::nullopt;
    }
}

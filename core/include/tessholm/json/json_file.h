// JSON files read whole and written whole. A save never silently replaces a
// file whose content could not be used: such a file is first kept aside.
#pragma once

#include "tessholm/json/json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

// A JSON file as read: its value, or why it has none.
struct JsonFileReading {
    bool exists = false;
    std::optional<Json> value;
    // When the file exists but holds no JSON value: why, in short German
    // words for messages ("kein gültiges JSON in Zeile 3").
    std::string problem;
};

// Reads the file at path (a leading byte-order mark is skipped) and parses it.
JsonFileReading read_json_file_checked(const std::filesystem::path& path);

// A JSON file's text as read, for readers that parse it themselves.
struct JsonFileText {
    bool exists = false;
    bool readable = false;
    std::string content;  // the whole file
    // When the file exists but cannot be read: why, as in JsonFileReading.
    std::string problem;

    // The content without a leading byte-order mark.
    std::string_view text() const;
};

JsonFileText read_json_file_text(const std::filesystem::path& path);

// Why a text that parse_json refuses is no JSON, in the words of
// JsonFileReading::problem ("kein gültiges JSON in Zeile 3").
std::string json_text_problem(std::string_view text);

// The parsed file at path, or fallback when it is missing or unusable
// (unreadable, not UTF-8, not JSON). A leading byte-order mark is skipped.
Json load_json(const std::filesystem::path& path, const Json& fallback);

// Writes value as the whole JSON file at path, atomically, creating folders.
// Throws FileError.
void save_json(const std::filesystem::path& path, const Json& value);

// The parsed content of a JSON file (byte-order mark skipped), or empty when
// it is missing, unreadable, not UTF-8 or not JSON.
std::optional<Json> read_json_file(const std::filesystem::path& path);

}  // namespace tessholm

// JSON files read whole and written whole. A save never silently replaces a
// file whose content could not be used: such a file is first kept aside.
#pragma once

#include "tessholm/json/json.h"

#include <filesystem>
#include <optional>

namespace tessholm {

// The parsed file at path, or fallback when it is missing or unusable
// (unreadable, not UTF-8, not JSON). A leading byte-order mark is skipped.
Json load_json(const std::filesystem::path& path, const Json& fallback);

// Writes value as the whole JSON file at path, atomically, creating folders.
// Throws FileError.
void save_json(const std::filesystem::path& path, const Json& value);

// The parsed content of a JSON file (byte-order mark skipped), or empty when
// it is missing, unreadable, not UTF-8 or not JSON.
std::optional<Json> read_json_file(const std::filesystem::path& path);

// Before a save: an existing file (or folder) at path whose content is not
// usable by the loading rules is renamed aside, so that the save keeps it.
void keep_aside_unless_usable(const std::filesystem::path& path, bool (*usable)(const Json&));

}  // namespace tessholm

// Internal to the store: guarding a save against silently replacing a file
// whose content could not be read.
#pragma once

#include "tessholm/json.h"

#include <filesystem>
#include <optional>

namespace tessholm {

// The parsed content of a JSON file (byte-order mark skipped), or empty when
// it is missing, unreadable, not UTF-8 or not JSON.
std::optional<Json> read_json_file(const std::filesystem::path& path);

// Before a save: an existing file (or folder) at path whose content is not
// usable by the loading rules is renamed aside, so that the save keeps it.
void keep_aside_unless_usable(const std::filesystem::path& path, bool (*usable)(const Json&));

}  // namespace tessholm

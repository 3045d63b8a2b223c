// Writing a key of config.json that the window alone owns (its layout, its
// fetch schedule) without disturbing the keys other writers own.
#pragma once

#include "tessholm/json/json.h"

#include <filesystem>
#include <string_view>

namespace tessholm {

// Sets key to value in root's config.json under the configuration lock,
// keeping every other key and value as the file holds them. A missing file is
// written with the configuration's defaults; an unusable one (read_config) is
// left alone. Throws FileError when the file cannot be written.
void save_window_config_key(const std::filesystem::path& root, std::string_view key, const Json& value);

}  // namespace tessholm

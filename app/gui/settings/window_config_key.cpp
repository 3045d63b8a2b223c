#include "settings/window_config_key.h"

#include "tessholm/json/json_file.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"

#include <mutex>
#include <optional>
#include <utility>

namespace tessholm {

void save_window_config_key(const std::filesystem::path& root, std::string_view key, const Json& value) {
    std::lock_guard lock(config_lock());
    // An unusable file stays as the user left it until the user saves.
    const ConfigReading reading = read_config(root);
    if (!reading.problem.empty()) return;
    // Every other key as the file has it; a missing file gets the defaults.
    std::optional<Json> stored = read_json_file(config_path(root));
    Json config = stored ? std::move(*stored) : reading.config;
    config[key] = value;
    save_config(root, config);
}

}  // namespace tessholm

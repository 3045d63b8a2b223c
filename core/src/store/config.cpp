// config.json: feed addresses, keywords and the update bookkeeping.
#include "tessholm/store/config.h"
#include "tessholm/json/json_file.h"

namespace tessholm {
namespace fs = std::filesystem;

const std::vector<std::string> DEFAULT_KEYWORDS = {
    "Tessholm", "Utersand", "Brunsholt", "Lüttwarf", "Luettwarf", "Ühlersk", "Hallig", "Nordsee",
};

namespace {

bool is_array_of_strings(const Json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value)
        if (!element.is_string()) return false;
    return true;
}

Json default_config() {
    Json config = Json::object();
    config[config::FEED_URLS] = Json::array({std::string(DEFAULT_FEED_URL)});
    config[config::KEYWORDS] = DEFAULT_KEYWORDS;
    config[config::REQUEST_TIMEOUT_SECONDS] = DEFAULT_REQUEST_TIMEOUT_SECONDS;
    return config;
}

// A list key keeps its place; a value of the wrong type is replaced in place.
void fill_list_default(Json& config, std::string_view key, const Json& fallback) {
    auto found = config.find(key);
    if (found == config.end() || !is_array_of_strings(*found)) config[key] = fallback;
}

bool is_object(const Json& value) { return value.is_object(); }

std::vector<std::string> string_list(const Json& config, std::string_view key) {
    if (!config.is_object()) return {};
    auto found = config.find(key);
    if (found == config.end() || !is_array_of_strings(*found)) return {};
    return found->get<std::vector<std::string>>();
}

}  // namespace

std::vector<std::string> config::feed_urls(const Json& config) { return string_list(config, FEED_URLS); }

std::vector<std::string> config::keywords(const Json& config) { return string_list(config, KEYWORDS); }

void config::set_feed_urls(Json& config, const std::vector<std::string>& urls) { config[FEED_URLS] = urls; }

fs::path config_path(const fs::path& root) { return root / "config.json"; }

Json load_config(const fs::path& root) {
    auto loaded = read_json_file(config_path(root));
    if (!loaded || !loaded->is_object()) return default_config();
    Json config = std::move(*loaded);
    fill_list_default(config, config::FEED_URLS, Json::array());
    fill_list_default(config, config::KEYWORDS, DEFAULT_KEYWORDS);
    if (!config.contains(config::REQUEST_TIMEOUT_SECONDS))
        config[config::REQUEST_TIMEOUT_SECONDS] = DEFAULT_REQUEST_TIMEOUT_SECONDS;
    return config;
}

void save_config(const fs::path& root, const Json& config) {
    fs::path path = config_path(root);
    keep_aside_unless_usable(path, is_object);
    save_json(path, config);
}

}  // namespace tessholm

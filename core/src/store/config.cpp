// config.json: feed addresses, keywords and the update bookkeeping.
#include "tessholm/store/config.h"
#include "tessholm/files/unusable_file.h"
#include "tessholm/intake/google_links.h"
#include "tessholm/json/json_file.h"
#include "tessholm/net/web_address.h"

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

// The configuration without a file, or of a file that holds nothing
// readable: the default feed only when there is no file at all.
Json default_config(bool with_default_feed) {
    Json config = Json::object();
    config[config::FEED_URLS] = with_default_feed ? Json::array({std::string(DEFAULT_FEED_URL)}) : Json::array();
    config[config::KEYWORDS] = DEFAULT_KEYWORDS;
    config[config::REQUEST_TIMEOUT_SECONDS] = DEFAULT_REQUEST_TIMEOUT_SECONDS;
    return config;
}

// A list key keeps its place; a value of the wrong type is replaced in place.
void fill_list_default(Json& config, std::string_view key, const Json& fallback) {
    auto found = config.find(key);
    if (found == config.end() || !is_array_of_strings(*found)) config[key] = fallback;
}

// A list the program reads that is present but no list of texts: nothing
// sensible can stand in for it.
std::string mistyped_list_problem(const Json& config) {
    for (std::string_view key : {config::FEED_URLS, config::KEYWORDS}) {
        auto found = config.find(key);
        if (found != config.end() && !is_array_of_strings(*found))
            return std::string(key) + " ist keine Liste von Texten";
    }
    return {};
}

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

std::string config::google_news_service_url(const Json& config) {
    const auto found = config.find(GOOGLE_NEWS_SERVICE);
    if (found != config.end() && found->is_string() && split_http_address(found->get_ref<const std::string&>()))
        return found->get<std::string>();
    return std::string(GOOGLE_NEWS_SERVICE_URL);
}

ArticleTextMode config::article_text_mode(const Json& config) {
    const auto found = config.find(ARTICLE_TEXT);
    const bool whole_page =
        found != config.end() && found->is_string() && found->get_ref<const std::string&>() == ARTICLE_TEXT_WHOLE_PAGE;
    return whole_page ? ArticleTextMode::whole_page : ArticleTextMode::main_content;
}

fs::path config_path(const fs::path& root) { return root / "config.json"; }

ConfigReading read_config(const fs::path& root) {
    JsonFileReading file = read_json_file_checked(config_path(root));
    if (!file.exists) return {default_config(true), {}};
    if (!file.value) return {default_config(false), std::move(file.problem)};
    if (!file.value->is_object()) return {default_config(false), "kein JSON-Objekt"};

    ConfigReading reading{std::move(*file.value), {}};
    reading.problem = mistyped_list_problem(reading.config);
    // A missing key is no fault: it has its documented default.
    fill_list_default(reading.config, config::FEED_URLS, Json::array());
    fill_list_default(reading.config, config::KEYWORDS, DEFAULT_KEYWORDS);
    if (!reading.config.contains(config::REQUEST_TIMEOUT_SECONDS))
        reading.config[config::REQUEST_TIMEOUT_SECONDS] = DEFAULT_REQUEST_TIMEOUT_SECONDS;
    return reading;
}

Json load_config(const fs::path& root) { return read_config(root).config; }

std::string unusable_config_message(std::string_view problem) {
    return "config.json ist unbrauchbar (" + std::string(problem) + "); die Datei bleibt unverändert.";
}

fs::path save_config(const fs::path& root, const Json& config) {
    const fs::path path = config_path(root);
    fs::path kept;
    if (!read_config(root).problem.empty()) kept = keep_unusable_file_aside(path);
    save_json(path, config);
    return kept;
}

}  // namespace tessholm

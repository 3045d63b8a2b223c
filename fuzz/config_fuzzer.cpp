// The configuration reader over an arbitrary config.json. The result is
// always an object with usable feed and keyword lists and a time limit,
// keeps the file's keys in place, and after a save loads back unchanged from
// a usable file.
#include "fuzz_support.h"
#include "tessholm/json/json.h"
#include "tessholm/store/config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tessholm;

namespace {

bool is_list_of_strings(const Json& config, std::string_view key) {
    const auto found = config.find(key);
    if (found == config.end() || !found->is_array()) return false;
    for (const auto& element : *found)
        if (!element.is_string()) return false;
    return true;
}

// The keys of the file's object come first in the loaded configuration, in the file's order.
void require_keys_in_place(std::string_view text, const Json& config) {
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    const auto file = parse_json(text);
    if (!file || !file->is_object()) return;
    auto loaded = config.items().begin();
    for (const auto& member : file->items()) {
        fuzz::require(loaded != config.items().end() && loaded.key() == member.key(), "file keys keep their place");
        ++loaded;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto root = fuzz::scratch_folder() / "config";
    const auto copy = fuzz::scratch_folder() / "config-copy";
    fuzz::write_bytes(config_path(root), text);

    const ConfigReading reading = read_config(root);
    const Json& config = reading.config;
    fuzz::require(config.is_object(), "the configuration is an object");
    fuzz::require(is_list_of_strings(config, config::FEED_URLS), "feed_urls is a list of texts");
    fuzz::require(is_list_of_strings(config, config::KEYWORDS), "keywords is a list of texts");
    fuzz::require(config.contains(config::REQUEST_TIMEOUT_SECONDS), "a time limit is present");
    fuzz::require(config::feed_urls(config).size() == config[config::FEED_URLS].size(), "feed_urls reads back whole");
    fuzz::require(config::keywords(config).size() == config[config::KEYWORDS].size(), "keywords read back whole");
    require_keys_in_place(text, config);

    save_config(copy, config);
    // Compared as text: NaN equals nothing, but writes the same.
    const ConfigReading saved = read_config(copy);
    fuzz::require(saved.problem.empty(), "a saved configuration is usable");
    fuzz::require(serialize_json(saved.config) == serialize_json(config), "a saved configuration loads back");
    return 0;
}

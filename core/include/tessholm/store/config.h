// The configuration file config.json in the program folder: feed addresses,
// keywords and the update bookkeeping. Reading never fails; writing throws
// FileError.
#pragma once

#include "tessholm/json/json.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// The default feed: a Google News RSS search for the island.
inline constexpr std::string_view GOOGLE_NEWS_HOST = "news.google.com";
inline constexpr std::string_view DEFAULT_FEED_URL =
    "https://news.google.com/rss/search?q=Tessholm&hl=de&gl=DE&ceid=DE:de";
extern const std::vector<std::string> DEFAULT_KEYWORDS;
inline constexpr int DEFAULT_REQUEST_TIMEOUT_SECONDS = 20;

std::filesystem::path config_path(const std::filesystem::path& root);

// The configuration of root/config.json with defaults filled in; an ordered
// object. Unknown keys are kept in place.
Json load_config(const std::filesystem::path& root);

// Writes the whole configuration; an existing file that could not be used is
// first kept aside. Throws FileError.
void save_config(const std::filesystem::path& root, const Json& config);

}  // namespace tessholm

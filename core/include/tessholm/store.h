// The program's JSON files: config.json (configuration) and
// data/articles.json (article store). Readers never fail; writers throw FileError.
#pragma once

#include "tessholm/json.h"
#include "tessholm/records.h"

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

// The parsed file at path, or fallback when it is missing or unusable
// (unreadable, not UTF-8, not JSON). A leading byte-order mark is skipped.
Json load_json(const std::filesystem::path& path, const Json& fallback);

// Writes value as the whole JSON file at path, atomically, creating folders.
// Throws FileError.
void save_json(const std::filesystem::path& path, const Json& value);

std::filesystem::path config_path(const std::filesystem::path& root);
std::filesystem::path store_path(const std::filesystem::path& root);

// The configuration of root/config.json with defaults filled in; an ordered
// object. Unknown keys are kept in place.
Json load_config(const std::filesystem::path& root);

// Writes the whole configuration; an existing file that could not be used is
// first kept aside. Throws FileError.
void save_config(const std::filesystem::path& root, const Json& config);

// The usable records of root/data/articles.json in file order, categories
// recomputed from title and summary.
std::vector<ArticleRecord> load_records(const std::filesystem::path& root);

// Writes all records as root/data/articles.json; an existing file that could
// not be used is first kept aside. Throws FileError.
void save_records(const std::filesystem::path& root, const std::vector<ArticleRecord>& records);

// The JSON form of one record: sixteen members in field order.
Json record_to_json(const ArticleRecord& record);

}  // namespace tessholm

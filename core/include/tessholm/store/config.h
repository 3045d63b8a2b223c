// The configuration file config.json in the program folder: feed addresses,
// keywords and the update bookkeeping. Reading never fails but says when the
// file is unusable; writing throws FileError.
#pragma once

#include "tessholm/intake/article_page.h"
#include "tessholm/json/json.h"

#include <array>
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

// The keys of config.json. The update keys are written by the update check alone.
namespace config {
inline constexpr std::string_view FEED_URLS = "feed_urls";
inline constexpr std::string_view KEYWORDS = "keywords";
inline constexpr std::string_view REQUEST_TIMEOUT_SECONDS = "request_timeout_seconds";
inline constexpr std::string_view UPDATE_TARGET_VERSION = "update_target_version";
inline constexpr std::string_view UPDATE_FIRST_SEEN = "update_first_seen";
inline constexpr std::string_view UPDATE_DOWNLOAD_URL = "update_download_url";
inline constexpr std::string_view UPDATE_LAST_ATTEMPT_DATE = "update_last_attempt_date";
inline constexpr std::string_view UPDATE_LAST_SUCCESS_DATE = "update_last_success_date";
inline constexpr std::string_view UPDATE_LAST_ERROR = "update_last_error";
inline constexpr std::array<std::string_view, 6> UPDATE_KEYS = {
    UPDATE_TARGET_VERSION,    UPDATE_FIRST_SEEN,        UPDATE_DOWNLOAD_URL,
    UPDATE_LAST_ATTEMPT_DATE, UPDATE_LAST_SUCCESS_DATE, UPDATE_LAST_ERROR,
};
// The window's size, position, dividers and column widths; written by the window alone.
inline constexpr std::string_view WINDOW_LAYOUT = "window_layout";
// Whether and how often the window fetches by itself; written by the window alone.
inline constexpr std::string_view AUTOMATIC_FETCH = "automatic_fetch";
// What text of an article page the analysis reads: "hauptinhalt" (the
// article alone, the default) or "ganze_seite" (all readable text of the page).
inline constexpr std::string_view ARTICLE_TEXT = "article_text";
inline constexpr std::string_view ARTICLE_TEXT_MAIN_CONTENT = "hauptinhalt";
inline constexpr std::string_view ARTICLE_TEXT_WHOLE_PAGE = "ganze_seite";
// Where Google News links are decoded when not at Google News itself (a
// mirror; tests use a loopback server); absent in ordinary use.
inline constexpr std::string_view GOOGLE_NEWS_SERVICE = "google_news_service_url";

// The lists of a configuration that load_config filled in (empty for any other value).
std::vector<std::string> feed_urls(const Json& config);
std::vector<std::string> keywords(const Json& config);
void set_feed_urls(Json& config, const std::vector<std::string>& urls);
// The Google News service to decode links at: the configured http(s)
// address, else Google News itself.
std::string google_news_service_url(const Json& config);
// The configured article text; the article alone for any other value.
ArticleTextMode article_text_mode(const Json& config);
}  // namespace config

std::filesystem::path config_path(const std::filesystem::path& root);

// root/config.json as read.
struct ConfigReading {
    // An ordered object with defaults filled in; unknown keys kept in place.
    // When the file is unusable it holds only what could be read: a feed list
    // that could not be read is empty, never the default feed.
    Json config;
    // Why an existing file is unusable, in short German words ("feed_urls ist
    // keine Liste von Texten"); empty when it is usable or missing.
    std::string problem;
};

// An existing file is unusable when it cannot be read, is not UTF-8, not
// JSON, not an object, or holds feed_urls or keywords that are not lists of
// texts. A missing file gives the defaults with the default feed.
ConfigReading read_config(const std::filesystem::path& root);

// read_config's configuration alone, for readers that only look at the
// update keys.
Json load_config(const std::filesystem::path& root);

// "config.json ist unbrauchbar ({problem}); die Datei bleibt unverändert."
std::string unusable_config_message(std::string_view problem);

// Writes the whole configuration; an existing file that is unusable is first
// kept aside, and its new path returned (else empty). Throws FileError.
std::filesystem::path save_config(const std::filesystem::path& root, const Json& config);

}  // namespace tessholm

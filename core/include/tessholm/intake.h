// Feed intake: the web fetcher, the feed parser and the article page reader.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tessholm/records.h"

namespace tessholm {

// ---------------------------------------------------------------------------
// Web fetcher
//
// The only way the fetch run reaches the web. One call is one blocking HTTP GET
// with redirects followed by our own rules; nothing is kept between calls (no
// cookies, no cache, no reused connection, no proxy from the environment).
// It must never alter the address it was given, never send headers beyond the
// fixed set below, and never return a partial body.
// ---------------------------------------------------------------------------

inline constexpr int DEFAULT_FETCH_TIMEOUT_SECONDS = 20;
inline constexpr const char* FETCH_USER_AGENT = "TessholmAlert/1.0 (local manual reader)";
inline constexpr const char* FETCH_ACCEPT = "application/rss+xml, application/atom+xml, text/xml, text/html;q=0.8";

// A failed fetch; what() is the German message that the user gets to see.
class FetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FetchedBody {
    std::string body;       // the complete body, bytes exactly as received (possibly empty)
    std::string final_url;  // address of the last request made; the given address without redirects
};

// Reads the address (http or https with a host, sent unchanged) and follows the
// redirect statuses 301, 302, 303, 307 and 308. Success is a final status 200-299.
// timeout_seconds bounds connecting (TLS included) and every single wait for
// data, not the whole exchange. Throws FetchError; safe to call from any thread.
FetchedBody fetch_bytes(std::string_view url, int timeout_seconds = DEFAULT_FETCH_TIMEOUT_SECONDS);

// ---------------------------------------------------------------------------
// Article page reader
//
// Turns a web page into plain readable text and the page's title: every piece
// of text outside navigation and technical elements (nav, svg, form, aside,
// style, footer, script, noscript), joined by blanks and cleaned. There is no
// search for the main article. Extraction never fails: malformed bytes become
// U+FFFD and malformed markup is read leniently. No shared state.
// ---------------------------------------------------------------------------

// Texts cleaned with clean_text: one line each, possibly empty.
struct ArticleText {
    std::string text;
    std::string title;
};

// Decodes the bytes with the charset that the Content-Type value names (UTF-8
// when it names none or an unknown one) and extracts text and title.
ArticleText extract_article_text(std::string_view bytes, std::string_view content_type = {});

// The text of a feed summary without its markup, cleaned.
std::string strip_markup(std::string_view html);

// Fewer characters than this after cleaning do not stand for an article.
inline constexpr std::size_t USEFUL_TEXT_MIN_CHARACTERS = 240;

bool is_useful_article_text(std::string_view text);

struct ArticlePage {
    std::string text;
    std::string title;
    std::string final_url;  // after redirects
};

// Fetches the page (fetch_bytes, default time limit) and extracts it as UTF-8,
// whatever its Content-Type or markup declares. Throws FetchError.
ArticlePage fetch_article(std::string_view url);

// ---------------------------------------------------------------------------
// Feed parser
//
// Turns one RSS 2.0, RSS 1.0 or Atom document into its items, in document
// order, by one set of rules for all three: elements are found by their
// lower-cased local name at any depth inside an item, and the first one with
// text wins. The document must be well-formed XML; it is read with expat,
// which expands the document's own entities but never loads anything from
// outside and refuses entity expansions out of proportion to the document.
// ---------------------------------------------------------------------------

// A feed that cannot be read; what() is the German message that the user gets
// to see, naming line and column for XML faults.
class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The items of the document (bytes; encoding from byte-order mark or XML
// declaration). Items without title or link are passed over; every item gets
// feed_url as given. Throws FeedError when the document is not well-formed or
// its encoding cannot be read. Pure; safe on any thread.
std::vector<FeedItem> parse_feed(std::string_view document, std::string_view feed_url);

// Fetches the address (fetch_bytes, default time limit) and parses the body
// with the address as feed_url. Throws FetchError or FeedError.
std::vector<FeedItem> fetch_feed(std::string_view feed_url);

}  // namespace tessholm

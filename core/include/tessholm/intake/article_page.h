// Turns a web page into plain readable text and the page's title. By default
// the text is the article alone, found in the page's structure (see
// main_content.h): menus, teasers, comments and banners around it are left
// out, and so is the title. A page in which no article is found gives its
// whole text without the title. On request the text is the whole page's:
// every piece of text outside navigation and technical elements (nav, svg,
// form, aside, style, footer, script, noscript), the title included.
// Extraction never fails: malformed bytes become U+FFFD and malformed markup
// is read leniently. No shared state.
#pragma once

#include "tessholm/net/web_fetcher.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tessholm {

enum class ArticleTextMode {
    main_content,  // the article alone
    whole_page,    // all text outside navigation and technical elements, the title included
};

// Texts cleaned with clean_text: one line each, possibly empty.
struct ArticleText {
    std::string text;
    std::string title;
};

// Decodes the bytes with the charset that the Content-Type value names (UTF-8
// when it names none or an unknown one) and extracts text and title.
ArticleText extract_article_text(std::string_view bytes, std::string_view content_type = {},
                                 ArticleTextMode mode = ArticleTextMode::main_content);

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

// The limits of one page request: the fetcher's default time limits, bodies
// up to MAX_PAGE_BODY_BYTES.
FetchLimits article_page_limits();

inline constexpr const char* COMPRESSED_WITHOUT_TEXT = "Komprimierte Antwort ohne lesbaren Text";

// Extracts a fetched page as UTF-8, whatever its Content-Type or markup
// declares. Throws FetchError (COMPRESSED_WITHOUT_TEXT) for a compressed body
// that holds neither text nor title.
ArticlePage read_article_page(FetchedBody fetched, ArticleTextMode mode = ArticleTextMode::main_content);

// Fetches the page (fetch_bytes with article_page_limits) and reads it with
// read_article_page. Throws FetchError.
ArticlePage fetch_article(std::string_view url);

}  // namespace tessholm

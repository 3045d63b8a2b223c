// The article page reader: bytes to text, text through the tokenizer into an
// ArticleTextParser, the collected parts joined and cleaned.
#include "tessholm/intake/article_page.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include "article_text_parser.h"
#include "tessholm/intake/page_encoding.h"
#include "tessholm/text/html_tokenizer.h"

namespace tessholm {

ArticleText extract_article_text(std::string_view bytes, std::string_view content_type) {
    ArticleTextParser parser;
    {
        const std::string page = decode_page_bytes(bytes, charset_label(content_type));
        tokenize_html(page, parser);
    }
    return {clean_text(parser.parts.joined()), clean_text(parser.title_parts.joined())};
}

std::string strip_markup(std::string_view html) {
    ArticleTextParser parser;
    tokenize_html(html, parser);
    return clean_text(parser.parts.joined());
}

bool is_useful_article_text(std::string_view text) {
    return code_point_count(clean_text(text)) >= USEFUL_TEXT_MIN_CHARACTERS;
}

FetchLimits article_page_limits() {
    FetchLimits limits;
    limits.max_body_bytes = MAX_PAGE_BODY_BYTES;
    return limits;
}

ArticlePage read_article_page(FetchedBody fetched) {
    ArticleText article = extract_article_text(fetched.body);
    // A compressed answer that unpacks to nothing readable (a bomb of zeros
    // within the size limit) is no page: the reader is told so.
    if (fetched.was_compressed && article.text.empty() && article.title.empty())
        throw FetchError(COMPRESSED_WITHOUT_TEXT);
    return {std::move(article.text), std::move(article.title), std::move(fetched.final_url)};
}

ArticlePage fetch_article(std::string_view url) { return read_article_page(fetch_bytes(url, article_page_limits())); }

}  // namespace tessholm

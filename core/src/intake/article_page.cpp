// The article page reader: bytes to text, and text either into a tree in
// which the article is searched, or through an ArticleTextParser that keeps
// all readable text.
#include "tessholm/intake/article_page.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include "article_text_parser.h"
#include "embedded_article.h"
#include "main_content.h"
#include "page_tree.h"
#include "tessholm/intake/page_encoding.h"
#include "tessholm/text/html_tokenizer.h"

namespace tessholm {

namespace {

ArticleText whole_page_text(std::string_view page, bool title_in_text) {
    ArticleTextParser parser;
    parser.title_in_text = title_in_text;
    tokenize_html(page, parser);
    return {clean_text(parser.parts.joined()), clean_text(parser.title_parts.joined())};
}

}  // namespace

ArticleText extract_article_text(std::string_view bytes, std::string_view content_type, ArticleTextMode mode) {
    const std::string page = decode_page_bytes(bytes, charset_label(content_type));
    if (mode == ArticleTextMode::whole_page) return whole_page_text(page, true);
    const PageTree tree = build_page_tree(page);
    ArticleText article{main_content_text(tree), page_tree_title(tree)};
    // The text is cleaned already. A page whose article is written by its
    // scripts may still hold it as data; where no article is found at all,
    // nothing is lost against the whole page's text.
    if (!holds_an_article(article.text)) article.text = embedded_article_body(tree.json_ld);
    if (!holds_an_article(article.text)) article.text = whole_page_text(page, false).text;
    return article;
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

ArticlePage read_article_page(FetchedBody fetched, ArticleTextMode mode) {
    ArticleText article = extract_article_text(fetched.body, {}, mode);
    // A compressed answer that unpacks to nothing readable (a bomb of zeros
    // within the size limit) is no page: the reader is told so.
    if (fetched.was_compressed && article.text.empty() && article.title.empty())
        throw FetchError(COMPRESSED_WITHOUT_TEXT);
    return {std::move(article.text), std::move(article.title), std::move(fetched.final_url)};
}

ArticlePage fetch_article(std::string_view url) { return read_article_page(fetch_bytes(url, article_page_limits())); }

}  // namespace tessholm

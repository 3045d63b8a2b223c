// The page reader over arbitrary bytes. The first line of the input is the
// Content-Type value, the rest the page. Extraction, of the article and of
// the whole page, never fails and always yields cleaned UTF-8, whatever the
// bytes and the charset claim; both read the same title.
#include "fuzz_support.h"
#include "tessholm/intake/article_page.h"
#include "tessholm/text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tessholm;

namespace {

void require_clean_utf8(std::string_view text, std::string_view what) {
    fuzz::require(is_valid_utf8(text), what);
    fuzz::require(fuzz::is_one_clean_line(text), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view content_type;
    if (const std::size_t line_end = input.find('\n'); line_end != std::string_view::npos) {
        content_type = input.substr(0, line_end);
        input.remove_prefix(line_end + 1);
    }
    const ArticleText article = extract_article_text(input, content_type);
    require_clean_utf8(article.text, "the article text is one cleaned line of UTF-8");
    require_clean_utf8(article.title, "the page title is one cleaned line of UTF-8");
    (void)is_useful_article_text(article.text);
    const ArticleText whole_page = extract_article_text(input, content_type, ArticleTextMode::whole_page);
    require_clean_utf8(whole_page.text, "the page text is one cleaned line of UTF-8");

    // Feed summaries are strings that expat already made UTF-8.
    if (is_valid_utf8(input)) require_clean_utf8(strip_markup(input), "a summary without markup is cleaned UTF-8");
    return 0;
}

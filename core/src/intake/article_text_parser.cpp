#include "article_text_parser.h"

#include <algorithm>

namespace tessholm {
namespace {

bool is_skip_tag(std::string_view name) {
    return std::find(ArticleTextParser::SKIP_TAGS.begin(), ArticleTextParser::SKIP_TAGS.end(), name) !=
           ArticleTextParser::SKIP_TAGS.end();
}

}  // namespace

void TextParts::push_back(std::string_view chunk) {
    if (count_ > 0) joined_.push_back(' ');
    joined_.append(chunk);
    ++count_;
}

void ArticleTextParser::start_tag(std::string_view name, const HtmlAttributes&) {
    if (is_skip_tag(name)) ++skip_depth;
    // Also inside a skipped element: an svg's title switches the capture on.
    if (name == "title") in_title = true;
}

void ArticleTextParser::end_tag(std::string_view name) {
    if (name == "title") in_title = false;
    // Any skipped element's end tag closes one level, whichever was opened.
    if (skip_depth > 0 && is_skip_tag(name)) --skip_depth;
}

void ArticleTextParser::text(std::string_view chunk) {
    if (skip_depth > 0) return;
    if (in_title) title_parts.push_back(chunk);
    if (!in_title || title_in_text) parts.push_back(chunk);
}

}  // namespace tessholm

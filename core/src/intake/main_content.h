// Finds the article in a page's tree and returns its text without the page
// around it: menus, asides, headers, footers, picture captions and hidden or
// clutter-named elements count for nothing. Paragraphs are scored by their
// length and commas; each score goes to the paragraph's container and,
// weaker, to the containers around it, weighed by class and id hints and by
// how much of the text is links.
// The best container and its siblings of similar worth are the article;
// inside it, link lists, forms, tables and boxes that look like clutter are
// dropped, and so are headings of the page's title (h1).
#pragma once

#include "page_tree.h"

#include <string>
#include <string_view>

namespace tessholm {

// The article's text, cleaned: headings and paragraphs in order, one line.
// Empty when the page holds no container with paragraphs.
std::string main_content_text(const PageTree& tree);

// Whether a cleaned text is long enough to stand for an article
// (USEFUL_TEXT_MIN_CHARACTERS), without counting a long text through.
bool holds_an_article(std::string_view cleaned_text);

// The text of the page's title elements, cleaned.
std::string page_tree_title(const PageTree& tree);

}  // namespace tessholm

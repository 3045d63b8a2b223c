// What an element's class, id, role and visibility say about whether it
// holds an article's text or the clutter around it (menus, teasers,
// comments, sharing, cookie banners).
#pragma once

#include "page_tree.h"
#include "tessholm/text/html_tokenizer.h"

namespace tessholm {

inline constexpr int CONTENT_CLASS_WEIGHT = 25;

ElementHints element_hints(PageTag tag, const HtmlAttributes& attributes);

}  // namespace tessholm

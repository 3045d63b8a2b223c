// The article text that a page embeds for search engines: the articleBody
// of its JSON-LD data (schema.org NewsArticle, Article, BlogPosting …).
#pragma once

#include <string>
#include <vector>

namespace tessholm {

// The longest articleBody text in the scripts' JSON, wherever it is nested,
// cleaned; empty when there is none.
std::string embedded_article_body(const std::vector<std::string>& json_ld_scripts);

}  // namespace tessholm

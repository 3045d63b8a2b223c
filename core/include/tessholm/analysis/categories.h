// Categories: the subject areas whose words an article uses.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessholm {

// Category names with their words, in reporting order.
extern const std::vector<std::pair<std::string, std::vector<std::string>>> CATEGORY_KEYWORDS;
inline constexpr std::string_view FALLBACK_CATEGORY = "Sonstiges";

// The categories whose words occur as whole words in the text, in table
// order; "Sonstiges" alone when none does.
std::vector<std::string> classify_categories(std::string_view text);
// The same for two texts joined by a space, without joining them.
std::vector<std::string> classify_categories(std::string_view first, std::string_view second);

}  // namespace tessholm

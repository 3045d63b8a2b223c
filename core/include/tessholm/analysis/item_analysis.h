// Item analysis: one analysed article record from a feed item and its page.
#pragma once

#include "tessholm/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

inline constexpr std::string_view FEED_PREVIEW_PREFIX = "RSS-Vorschau, kein zugänglicher Originaltext: ";
inline constexpr std::string_view PAGE_ERROR_PREFIX = "Artikel konnte nicht vollständig geladen werden: ";

// Reads the item's page and builds its analysed record. Never fails: a page
// that cannot be read or holds too little text leaves a record built from the
// feed's own data, its summary marked as an RSS preview.
ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords);

}  // namespace tessholm

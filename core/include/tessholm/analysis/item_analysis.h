// Item analysis: one analysed article record from a feed item and its page.
#pragma once

#include "tessholm/intake/article_page.h"
#include "tessholm/records.h"
#include "tessholm/text/clock.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

inline constexpr std::string_view FEED_PREVIEW_PREFIX = "RSS-Vorschau, kein zugänglicher Originaltext: ";
inline constexpr std::string_view PAGE_ERROR_PREFIX = "Artikel konnte nicht vollständig geladen werden: ";

// Reads the item's page and builds its analysed record. Never fails: a page
// that cannot be read or holds too little text leaves a record built from the
// feed's own data, its summary marked as an RSS preview. Its fetched_at is
// the computer's time once the page is read.
ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords);

// The same with the page as read_article gives it, for callers that read pages
// otherwise (ahead, several at once, at a publisher's address behind a Google
// link). Whatever read_article throws counts as the page not being read; its
// message goes into the record's error, and the record's final_url is then
// article_url (the item's link when empty). Its fetched_at is the clock's
// time once the page is read.
ArticleRecord analyze_item(const FeedItem& item, const std::vector<std::string>& keywords,
                           const std::function<ArticlePage()>& read_article, std::string_view article_url,
                           const Clock& clock);

}  // namespace tessholm

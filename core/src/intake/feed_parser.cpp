// The feed parser: one set of rules for RSS 2.0, RSS 1.0 and Atom. There is no
// format detection; elements count by their local name alone, wherever they
// stand inside an item, and the first one in document order that has text wins.
#include <algorithm>
#include <optional>

#include "feed_date.h"
#include "feed_document.h"
#include "tessholm/intake/feed_parser.h"
#include "tessholm/intake/google_links.h"
#include "tessholm/net/web_address.h"
#include "tessholm/net/web_fetcher.h"
#include "tessholm/text/text.h"

namespace tessholm {
namespace {

bool has_non_white_space(std::string_view text) { return !trim_white_space(text).empty(); }

// The cleaned text of the first descendant of the item with the role whose
// text content is not blank. Cleaning may still leave nothing (a title of
// "&amp;nbsp;"): the search stops there all the same.
std::string _child_text(const FeedDocument& document, std::size_t item, FeedRole role) {
    const std::size_t end = document.elements[item].subtree_end;
    for (std::size_t i = item + 1; i < end; ++i) {
        const FeedElement& element = document.elements[i];
        if (element.role == role && has_non_white_space(document.text_of(element))) {
            return clean_text(document.text_of(element));
        }
    }
    return {};
}

// The first link element that yields something: its href attribute, else its
// text content. Links are never resolved against any base.
std::string _item_link(const FeedDocument& document, std::size_t item) {
    const std::size_t end = document.elements[item].subtree_end;
    for (std::size_t i = item + 1; i < end; ++i) {
        const FeedElement& element = document.elements[i];
        if (element.role != FeedRole::link) continue;
        std::string link = clean_text(document.href_of(element));
        if (!link.empty()) return link;
        link = clean_text(document.text_of(element));
        if (!link.empty()) return link;
    }
    return {};
}

// The item's date in UTC when it can be read, else its cleaned text as written
// (ISO 8601 dates of Atom and RSS 1.0 stay as they are).
std::string _published_text(const FeedDocument& document, std::size_t item) {
    std::string text = _child_text(document, item, FeedRole::date);
    if (text.empty()) return text;
    std::optional<std::string> utc = internet_date_to_utc(text);
    return utc ? std::move(*utc) : text;
}

std::optional<FeedItem> read_item(const FeedDocument& document, std::size_t item, std::string_view feed_url) {
    FeedItem result;
    // A title is cut here, where it enters, so that store, window and reports never carry more.
    result.title = cut_at_blank(_child_text(document, item, FeedRole::title), MAX_TITLE_LENGTH, CUT_TITLE_LENGTH);
    result.url = normalize_url(_item_link(document, item));
    if (result.title.empty() || result.url.empty()) return std::nullopt;
    result.summary = _child_text(document, item, FeedRole::summary);
    result.source = _child_text(document, item, FeedRole::source);
    if (result.source.empty()) {
        // A Google redirect link names the publisher whose address it leads
        // to. A host that cannot be read (an unbalanced square bracket) leaves
        // the source empty rather than failing the whole feed.
        const GoogleLink google = read_google_link(result.url);
        result.source = readable_host_part(google.kind == GoogleLinkKind::publisher ? google.address : result.url);
    }
    result.published = _published_text(document, item);
    result.feed_url = std::string(feed_url);
    return result;
}

std::vector<FeedItem> items_of(const FeedDocument& feed, std::string_view feed_url) {
    std::vector<FeedItem> items;
    // A feed of many small items makes many items: no room to spare.
    items.reserve(static_cast<std::size_t>(std::count_if(
        feed.elements.begin(), feed.elements.end(), [](const FeedElement& e) { return e.role == FeedRole::item; })));
    for (std::size_t i = 0; i < feed.elements.size(); ++i) {
        if (feed.elements[i].role != FeedRole::item) continue;
        if (auto item = read_item(feed, i, feed_url)) items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

std::vector<FeedItem> parse_feed(std::string_view document, std::string_view feed_url) {
    return items_of(read_feed_document(document), feed_url);
}

std::vector<FeedItem> fetch_feed(std::string_view feed_url, const StopSignal* stop) {
    FetchLimits limits;
    limits.max_body_bytes = MAX_FEED_BODY_BYTES;
    limits.stop = stop;
    FeedDocument feed;
    {
        // The body is let go before the items are made from what was kept of it.
        const FetchedBody fetched = fetch_bytes(feed_url, limits);
        feed = read_feed_document(fetched.body);
    }
    return items_of(feed, feed_url);
}

}  // namespace tessholm

#include "ordered_analysis.h"

#include "tessholm/analysis/item_analysis.h"
#include "tessholm/net/transfer_pool.h"

#include <deque>
#include <future>

namespace tessholm {

namespace {

std::vector<ArticleRecord> analyze_one_after_another(const std::vector<FeedItem>& items,
                                                     const std::vector<std::string>& keywords,
                                                     const FetchLimits& limits) {
    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (const FeedItem& item : items) {
        records.push_back(
            analyze_item(item, keywords, [&] { return read_article_page(fetch_bytes(item.url, limits)); }));
    }
    return records;
}

// The limits of a page read ahead: its body no larger than max_body_bytes_ahead.
FetchLimits limits_ahead(const PageReading& pages) {
    FetchLimits ahead = pages.limits;
    const bool smaller = ahead.max_body_bytes == 0 || ahead.max_body_bytes > pages.max_body_bytes_ahead;
    if (pages.max_body_bytes_ahead != 0 && smaller) ahead.max_body_bytes = pages.max_body_bytes_ahead;
    return ahead;
}

}  // namespace

std::vector<ArticleRecord> analyze_in_order(const std::vector<FeedItem>& items,
                                            const std::vector<std::string>& keywords, const PageReading& pages) {
    if (pages.transfers.max_transfers <= 1 || items.size() <= 1) {
        return analyze_one_after_another(items, keywords, pages.limits);
    }
    TransferPool pool(pages.transfers);
    // Pages requested but not yet analysed, whether still arriving or waiting:
    // no more than the transfers, each within the smaller size limit for
    // reading ahead. A larger page is read again alone, as without reading
    // ahead, so that memory stays as bounded as when reading page after page.
    const std::size_t pages_ahead = pages.transfers.max_transfers;
    const FetchLimits ahead_limits = limits_ahead(pages);
    const bool larger_pages_read_again = ahead_limits.max_body_bytes != pages.limits.max_body_bytes;

    std::deque<std::future<FetchedBody>> pending;  // the pages of items[next_item] onwards
    std::size_t next_request = 0;
    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (std::size_t next_item = 0; next_item < items.size(); ++next_item) {
        while (next_request < items.size() && next_request <= next_item + pages_ahead) {
            pending.push_back(pool.fetch(items[next_request++].url, ahead_limits));
        }
        std::future<FetchedBody> page = std::move(pending.front());
        pending.pop_front();
        const FeedItem& item = items[next_item];
        records.push_back(analyze_item(item, keywords, [&] {
            try {
                return read_article_page(page.get());
            } catch (const ResponseTooLarge&) {
                if (!larger_pages_read_again) throw;
            }
            return read_article_page(fetch_bytes(item.url, pages.limits));
        }));
    }
    return records;
}

}  // namespace tessholm

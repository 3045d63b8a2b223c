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

}  // namespace

std::vector<ArticleRecord> analyze_in_order(const std::vector<FeedItem>& items,
                                            const std::vector<std::string>& keywords, const PageReading& pages) {
    if (pages.transfers.max_transfers <= 1 || items.size() <= 1) {
        return analyze_one_after_another(items, keywords, pages.limits);
    }
    TransferPool pool(pages.transfers);
    // Pages requested but not yet analysed, whether still arriving or waiting:
    // no more than the transfers, so that a run holds at most that many page
    // bodies (each within its size limit) besides the one it analyses.
    const std::size_t pages_ahead = pages.transfers.max_transfers;
    std::deque<std::future<FetchedBody>> pending;  // the pages of items[next_item] onwards
    std::size_t next_request = 0;
    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (std::size_t next_item = 0; next_item < items.size(); ++next_item) {
        while (next_request < items.size() && next_request <= next_item + pages_ahead) {
            pending.push_back(pool.fetch(items[next_request++].url, pages.limits));
        }
        std::future<FetchedBody> page = std::move(pending.front());
        pending.pop_front();
        records.push_back(analyze_item(items[next_item], keywords, [&page] { return read_article_page(page.get()); }));
    }
    return records;
}

}  // namespace tessholm

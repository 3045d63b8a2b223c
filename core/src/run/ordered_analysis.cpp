#include "ordered_analysis.h"

#include "tessholm/analysis/item_analysis.h"

#include <deque>
#include <future>

namespace tessholm {

namespace {

// The limits of a page read ahead: its body no larger than max_body_bytes_ahead.
FetchLimits limits_ahead(const PageReading& pages) {
    FetchLimits ahead = pages.limits;
    const bool smaller = ahead.max_body_bytes == 0 || ahead.max_body_bytes > pages.max_body_bytes_ahead;
    if (pages.max_body_bytes_ahead != 0 && smaller) ahead.max_body_bytes = pages.max_body_bytes_ahead;
    return ahead;
}

}  // namespace

OrderedAnalysis::OrderedAnalysis(const std::vector<std::string>& keywords, const PageReading& pages,
                                 const StopSignal* stop)
    : keywords_(keywords), pages_(pages), stop_(stop) {
    pages_.limits.stop = stop;
    ahead_limits_ = limits_ahead(pages_);
}

std::vector<ArticleRecord> OrderedAnalysis::analyze_one_after_another(
    const std::vector<FeedItem>& items, const std::function<void(std::size_t)>& before_item) {
    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (std::size_t i = 0; i < items.size() && !stopped(); ++i) {
        if (before_item) before_item(i);
        const FeedItem& item = items[i];
        ArticleRecord record =
            analyze_item(item, keywords_, [&] { return read_article_page(fetch_bytes(item.url, pages_.limits)); });
        if (stopped()) break;
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<ArticleRecord> OrderedAnalysis::analyze(const std::vector<FeedItem>& items,
                                                    const std::function<void(std::size_t)>& before_item) {
    if (pages_.transfers.max_transfers <= 1 || items.size() <= 1) {
        return analyze_one_after_another(items, before_item);
    }
    if (!pool_) pool_.emplace(pages_.transfers);
    // Pages requested but not yet analysed, whether still arriving or waiting:
    // no more than the transfers, each within the smaller size limit for
    // reading ahead. A larger page is read again alone, as without reading
    // ahead, so that memory stays as bounded as when reading page after page.
    const std::size_t pages_ahead = pages_.transfers.max_transfers;
    const bool larger_pages_read_again = ahead_limits_.max_body_bytes != pages_.limits.max_body_bytes;

    std::deque<std::future<FetchedBody>> pending;  // the pages of items[next_item] onwards
    std::size_t next_request = 0;
    std::vector<ArticleRecord> records;
    records.reserve(items.size());
    for (std::size_t next_item = 0; next_item < items.size() && !stopped(); ++next_item) {
        while (next_request < items.size() && next_request <= next_item + pages_ahead) {
            pending.push_back(pool_->fetch(items[next_request++].url, ahead_limits_));
        }
        std::future<FetchedBody> page = std::move(pending.front());
        pending.pop_front();
        if (before_item) before_item(next_item);
        const FeedItem& item = items[next_item];
        ArticleRecord record = analyze_item(item, keywords_, [&] {
            try {
                return read_article_page(page.get());
            } catch (const ResponseTooLarge&) {
                if (!larger_pages_read_again) throw;
            }
            return read_article_page(fetch_bytes(item.url, pages_.limits));
        });
        if (stopped()) break;
        records.push_back(std::move(record));
    }
    // Pages still pending after a stop need no waiting: their requests see the stop too.
    return records;
}

}  // namespace tessholm

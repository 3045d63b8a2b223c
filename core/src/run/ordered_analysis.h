// The analysis of a run's new items, with their pages read ahead.
#pragma once

#include "tessholm/intake/article_addresses.h"
#include "tessholm/net/transfer_pool.h"
#include "tessholm/records.h"
#include "tessholm/run/fetch_run.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessholm {

// Analyses items one after another, in their order, each with its page; up
// to pages.transfers.max_transfers pages are read at the same time, ahead of
// the analysis, in a transfer pool that keeps its connections from one call
// to the next. A page is read at its article's address: the item's link, or
// the publisher's address behind a Google link, which is resolved first (for
// all items at once, so that pages start while later links are still being
// decoded). Each record is assembled (its fetched_at taken) only after the
// records before it, so the records, their order and their times are what
// reading page after page gives over the same responses; only the waiting
// overlaps.
class OrderedAnalysis {
public:
    // stop, when given, ends the page requests under way and the analysis.
    OrderedAnalysis(const std::vector<std::string>& keywords, const PageReading& pages, const StopSignal* stop);

    // The records of the items, in their order. before_item(i) is told before
    // items[i] is analysed. Once stop is set, the records completed before it
    // are returned; an item whose page the stop may have cut off is left out.
    std::vector<ArticleRecord> analyze(const std::vector<FeedItem>& items,
                                       const std::function<void(std::size_t)>& before_item = {});

private:
    bool stopped() const { return stop_ != nullptr && stop_->stop_requested(); }

    const std::vector<std::string>& keywords_;
    PageReading pages_;
    const StopSignal* stop_;
    FetchLimits ahead_limits_;  // of a page read ahead
    std::optional<TransferPool> pool_;
    ArticleAddresses addresses_;
};

}  // namespace tessholm

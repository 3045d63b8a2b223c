// The analysis of a run's new items, with their pages read ahead.
#pragma once

#include "pages_of_run.h"
#include "run_time_limit.h"
#include "tessholm/intake/article_addresses.h"
#include "tessholm/intake/article_page.h"
#include "tessholm/net/transfer_pool.h"
#include "tessholm/records.h"
#include "tessholm/run/fetch_run.h"
#include "tessholm/text/clock.h"

#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace tessholm {

// Analyses items one after another, in their order, each with its page; up
// to pages.transfers.max_transfers pages are read at the same time, ahead of
// the analysis, in a transfer pool that keeps its connections from one call
// to the next; each page is read once and whole, and once in the whole run
// however many items lead to its address. A page is read at its article's address: the item's link, or
// the publisher's address behind a Google link, which is resolved first (for
// all items at once, so that pages start while later links are still being
// decoded). Each record is assembled (its fetched_at taken) only after the
// records before it, so the records, their order and their times are what
// reading page after page gives over the same responses; only the waiting
// overlaps.
class OrderedAnalysis {
public:
    // stop, when given, ends the analysis; the run's time limit ends the
    // requests (its network stop follows stop as well). clock gives the
    // records' fetched_at.
    OrderedAnalysis(const std::vector<std::string>& keywords, const PageReading& pages, const StopSignal* stop,
                    const RunTimeLimit& time_limit, Clock clock);

    // The records of the items, in their order. before_item(i) is told before
    // items[i] is analysed. Once stop is set, the records completed before it
    // are returned; an item whose page the stop may have cut off is left out.
    std::vector<ArticleRecord> analyze(const std::vector<FeedItem>& items,
                                       const std::function<void(std::size_t)>& before_item = {});

private:
    bool stopped() const { return stop_ != nullptr && stop_->stop_requested(); }
    // The page at the address, read ahead when given, else now. Throws FetchError.
    ArticlePage read_page(const ArticleAddress& address, std::future<FetchedBody>* page_ahead);
    // The same, kept for the run, or as kept when the run read it before.
    ArticlePage page_of_run(const ArticleAddress& address, std::future<FetchedBody>* page_ahead);

    const std::vector<std::string>& keywords_;
    PageReading pages_;
    const StopSignal* stop_;
    const RunTimeLimit& time_limit_;
    Clock clock_;
    std::string limit_message_;
    std::optional<TransferPool> pool_;
    ArticleAddresses addresses_;
    PagesOfRun pages_of_run_;
};

}  // namespace tessholm

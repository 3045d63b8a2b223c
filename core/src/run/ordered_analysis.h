// The analysis of a run's new items, with their pages read ahead.
#pragma once

#include "tessholm/records.h"
#include "tessholm/run/fetch_run.h"

#include <string>
#include <vector>

namespace tessholm {

// Analyses the items one after another, in their order, each with its page;
// up to pages.transfers.max_transfers pages are read at the same time, ahead
// of the analysis. Each record is assembled (its fetched_at taken) only after
// the records before it, so the records, their order and their times are what
// reading page after page gives over the same responses; only the waiting
// overlaps.
std::vector<ArticleRecord> analyze_in_order(const std::vector<FeedItem>& items,
                                            const std::vector<std::string>& keywords, const PageReading& pages);

}  // namespace tessholm

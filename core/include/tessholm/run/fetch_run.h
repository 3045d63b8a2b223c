// The fetch run: reads every feed, analyses each link not seen before,
// merges the results into the store, saves it and rewrites both reports.
#pragma once

#include "tessholm/intake/article_page.h"
#include "tessholm/net/transfer_pool.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessholm {

struct FetchResult {
    std::int64_t feed_item_count = 0;      // items of the feeds that could be read, repeats included
    std::int64_t new_count = 0;            // ids not in the store when the run began
    std::int64_t processed_count = 0;      // items analysed: new plus re-processed
    std::int64_t total_count = 0;          // records in the store after the run
    std::vector<std::string> feed_errors;  // "{normalised address}: {message}", in feed order
    std::string report_path;
    std::string text_report_path;
    std::vector<std::string> new_record_ids;  // sorted ascending
};

// How a run reads the article pages of its new items: several at once, while
// the items are analysed one after another in feed order, so that store and
// reports come out as if the pages had been read one after another.
struct PageReading {
    TransferLimits transfers;  // max_transfers 1 reads one page after another
    FetchLimits limits = article_page_limits();
};

// One fetch run over the program folder root. Feed failures are collected in
// feed_errors; a store or report that cannot be written throws FileError
// (the store as saved before stays). Fetch runs of several processes on the
// same folder take turns: each holds a lock beside the store from loading to
// the end of the reports. resource_root holds assets/ with the logo.
FetchResult process_feeds(const std::filesystem::path& root, const std::vector<std::string>& feed_urls,
                          const std::vector<std::string>& keywords, const std::filesystem::path& resource_root = {},
                          const PageReading& pages = {});

}  // namespace tessholm

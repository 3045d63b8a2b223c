// The fetch run: reads every feed, analyses each link not seen before,
// merges the results into the store, saves it and rewrites both reports.
#pragma once

#include "tessholm/intake/article_addresses.h"
#include "tessholm/intake/article_page.h"
#include "tessholm/net/stop_signal.h"
#include "tessholm/net/transfer_pool.h"
#include "tessholm/records.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/text/clock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessholm {

// What a run says while it waits for a run of another process on the same folder.
inline constexpr const char* WAITING_FOR_OTHER_RUN = "Ein anderer Abruf läuft gerade; warte …";

struct FetchResult {
    std::int64_t feed_item_count = 0;      // items of the feeds that could be read, repeats included
    std::int64_t new_count = 0;            // ids not in the store when the run began
    std::int64_t processed_count = 0;      // items analysed: new plus re-processed
    std::int64_t total_count = 0;          // records in the store after the run
    std::vector<std::string> feed_errors;  // "{normalised address}: {message}", in feed order
    std::string report_path;
    std::string text_report_path;
    std::vector<std::string> new_record_ids;  // sorted ascending
    // Set when the store as read was damaged: says where the old file was kept
    // (damaged_store_notice); empty otherwise.
    std::string store_notice;
    // The run was stopped: it kept the records it had analysed, as if the
    // feeds had held only those items; the others are new again next time.
    bool stopped = false;
};

// Where a run is: reading feed `feed` of `feeds` (counted from 1), and, once
// its new items are known, analysing its new item `article` of `articles`
// (0 of 0 while the feed is read).
struct RunProgress {
    int feed = 0;
    int feeds = 0;
    int article = 0;
    int articles = 0;
};

// "Feed 2 von 3 · Artikel 14 von 40", or "Feed 2 von 3" while the feed is read.
std::string progress_text(const RunProgress& progress);

// How a caller follows and stops a run.
struct RunControl {
    // Told on the run's thread before each feed and each item it analyses.
    std::function<void(const RunProgress&)> on_progress{};
    // Once set, the run ends its requests within a fraction of a second and
    // saves what it has (FetchResult::stopped); set while the run still waits
    // for another run's lock, it ends the wait (FolderLockWaitStopped).
    const StopSignal* stop = nullptr;
    // Gives the time stamps of the records the run analyses (fetched_at);
    // read on the run's thread, once for each record.
    Clock clock = wall_clock_now;
};

// A run reads the web for at most this long once it holds the folder lock,
// well within the time another run waits for that lock.
inline constexpr std::chrono::seconds RUN_TIME_LIMIT = std::chrono::minutes(8);

// How a run reads the article pages of its new items: several at once, while
// the items are analysed one after another in feed order, so that store and
// reports come out as if the pages had been read one after another.
struct PageReading {
    TransferLimits transfers;  // max_transfers 1 reads one page after another
    FetchLimits limits = article_page_limits();
    ArticleTextMode text_mode = ArticleTextMode::main_content;
    // Feeds and pages not read by then are not read in this run: their feeds
    // fail, their items are analysed from the feed's preview and again when
    // their link comes back.
    std::chrono::milliseconds time_limit = RUN_TIME_LIMIT;
    // How the publisher's address behind a Google link is found.
    GoogleLinkResolution google;
};

// A fetch run's result with the store as a load right after the run gives it
// and its topics as build_topic_groups makes them with the run's new ids:
// what the window shows after a run, without loading and grouping again.
struct FetchRunOutcome {
    FetchResult result;
    std::vector<ArticleRecord> records;
    std::vector<TopicGroup> topics;
};

// What a fetch run is asked to do. Callers name the members they set
// ({.root = …, .feeds = …}); every member has an initialiser, so that GCC
// does not warn about the ones left out (lock_wait's written out: with {}
// there, MinGW's GCC 12 warns falsely that the lock wait's callback may be
// used uninitialised).
struct FetchRequest {
    std::filesystem::path root{};      // the program folder, holding the store and the reports
    std::vector<std::string> feeds{};  // feed addresses as configured; normalised, blank ones skipped
    std::vector<std::string> keywords{};
    std::filesystem::path resource_root{};        // holds assets/ with the logo; root when empty
    FolderLockWait lock_wait = FolderLockWait();  // its stop is control.stop's
    PageReading pages{};
    RunControl control{};  // follows the run's progress, may stop it and sets its clock
};

// One fetch run over the program folder request.root. Feed failures are
// collected in feed_errors; a store or report that cannot be written throws
// FileError (the store as saved before stays). Fetch runs of several
// processes on the same folder take turns: each holds a lock beside the store
// from loading to the end of the reports, waiting for it as lock_wait says
// (FolderLockTimeout when it gives up, FolderLockWaitStopped when
// control.stop is set meanwhile; then nothing is read or written). Holding
// the lock, a run first removes the temporary files that a run killed while
// writing left behind.
FetchResult process_feeds(const FetchRequest& request);

// The same run, handing over the store and its topics as well.
FetchRunOutcome process_feeds_with_topics(const FetchRequest& request);

}  // namespace tessholm

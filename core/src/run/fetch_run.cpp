#include "tessholm/run/fetch_run.h"

#include "ordered_analysis.h"
#include "run_time_limit.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"
#include "tessholm/intake/feed_parser.h"
#include "tessholm/intake/google_links.h"
#include "tessholm/net/web_address.h"
#include "tessholm/parallel_work.h"
#include "tessholm/reports/reports.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/store/read_state.h"
#include "tessholm/text/text.h"
#include "tessholm/topics/topics.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_set>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

// A stored record that only carries the feed's placeholder summary, whose
// page was Google's instead of the article's (a consent wall, a Google
// redirect page, a Google link that could not be resolved), or whose page an
// earlier run's time limit left unread, is analysed again when its link
// comes back.
bool needs_reprocessing(const ArticleRecord& record) {
    return trim_white_space(record.summary) == "Google News" || google_page_refusal(record.final_url).has_value() ||
           was_left_unread_by_time_limit(record.error);
}

// The files a run writes; a run killed while writing them leaves temporary
// files beside them, which only runs (holding the lock) ever write.
void remove_leftovers_of_killed_runs(const fs::path& root) {
    for (const fs::path& file :
         {root / HTML_REPORT_FILE_NAME, root / TEXT_REPORT_FILE_NAME, root / REPORT_LOGO_PATH, store_path(root)}) {
        remove_leftover_temporaries(file);
    }
}

// Newest first by fetch time; records fetched at the same moment keep their
// order. Their positions are sorted and the records then moved along the
// cycles of that order: std::stable_sort of the records themselves would
// take a buffer of half as many records again (the peak per store size in
// bench/blank_fetch_bench.cpp BM_BlankFeedFetchRun).
void sort_newest_first(std::vector<ArticleRecord>& records) {
    std::vector<std::size_t> order(records.size());  // order[i]: the position whose record goes to i
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].fetched_at > records[b].fetched_at; });
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        ArticleRecord held = std::move(records[start]);
        std::size_t to = start;
        while (order[to] != start) {
            const std::size_t from = order[to];
            records[to] = std::move(records[from]);
            order[to] = to;
            to = from;
        }
        records[to] = std::move(held);
        order[to] = to;
    }
}

// The feed addresses to read, normalised; blank ones are left out.
std::vector<std::string> feeds_to_read(const std::vector<std::string>& configured) {
    std::vector<std::string> feeds;
    for (const auto& entry : configured) {
        std::string feed_url = normalize_url(entry);
        if (!feed_url.empty()) feeds.push_back(std::move(feed_url));
    }
    return feeds;
}

// What reading the feeds gave.
struct FeedsRead {
    std::vector<ArticleRecord> analysed;  // in feed order, then item order
    RecordIdSet analysed_ids;             // their ids
    RecordIdSet newly_seen_ids;           // those of them not in the store when the run began
};

// Reads the feeds one after another and analyses each item that is neither
// stored nor analysed already in this run, or whose stored record needs it
// again; feed errors and item counts go into result. A stopped run keeps only
// what it analysed, as if the feeds had held only those items.
FeedsRead read_feeds(const FetchRequest& request, const std::vector<ArticleRecord>& stored, FetchResult& result) {
    const RunControl& control = request.control;
    const auto stopped = [&control] { return control.stop != nullptr && control.stop->stop_requested(); };
    const auto tell = [&control](const RunProgress& progress) {
        if (control.on_progress) control.on_progress(progress);
    };
    // Views of the stored records' ids, which stay unchanged while the feeds are read.
    std::unordered_set<std::string_view> stored_ids, known_ids;
    for (const auto& record : stored) {
        stored_ids.insert(record.record_id);
        if (!needs_reprocessing(record)) known_ids.insert(record.record_id);
    }

    FeedsRead read;
    const std::vector<std::string> feeds = feeds_to_read(request.feeds);
    const RunTimeLimit time_limit(control.stop, request.pages.time_limit);
    OrderedAnalysis analysis(request.keywords, request.pages, control.stop, time_limit, control.clock);
    for (std::size_t f = 0; f < feeds.size() && !stopped(); ++f) {
        const std::string& feed_url = feeds[f];
        RunProgress progress{static_cast<int>(f + 1), static_cast<int>(feeds.size()), 0, 0};
        tell(progress);
        std::vector<FeedItem> items;
        try {
            items = fetch_feed(feed_url, time_limit.network_stop());
        } catch (const std::exception& failure) {
            if (stopped()) break;
            const std::string message =
                time_limit.reached() ? run_time_limit_message(request.pages.time_limit) : failure.what();
            result.feed_errors.push_back(feed_url + ": " + message);
            continue;
        }
        result.feed_item_count += static_cast<std::int64_t>(items.size());
        std::vector<FeedItem> items_to_analyse;
        for (auto& item : items) {
            std::string id = record_id(item.url);
            if (read.analysed_ids.contains(id) || known_ids.contains(id)) continue;
            if (!stored_ids.contains(id)) read.newly_seen_ids.insert(id);
            read.analysed_ids.insert(std::move(id));
            items_to_analyse.push_back(std::move(item));
        }
        progress.articles = static_cast<int>(items_to_analyse.size());
        std::vector<ArticleRecord> analysed = analysis.analyze(items_to_analyse, [&](std::size_t item) {
            progress.article = static_cast<int>(item + 1);
            tell(progress);
        });
        read.analysed.insert(read.analysed.end(), std::make_move_iterator(analysed.begin()),
                             std::make_move_iterator(analysed.end()));
    }
    if (stopped()) {
        // Only what was analysed counts; the items not reached stay as they are stored.
        result.stopped = true;
        read.analysed_ids.clear();
        for (const ArticleRecord& record : read.analysed) read.analysed_ids.insert(record.record_id);
        std::erase_if(read.newly_seen_ids, [&](const std::string& id) { return !read.analysed_ids.contains(id); });
    }
    return read;
}

// The store after the run: re-analysed records replace their stored forms,
// new ones follow in analysis order, and all are sorted newest first.
void merge_into_store(std::vector<ArticleRecord>& records, FeedsRead& read) {
    std::erase_if(records, [&](const ArticleRecord& record) { return read.analysed_ids.contains(record.record_id); });
    records.insert(records.end(), std::make_move_iterator(read.analysed.begin()),
                   std::make_move_iterator(read.analysed.end()));
    sort_newest_first(records);
}

// Replaces the reports and the store together and returns the topics the
// reports show. All three files are written first, so that a full disk or a
// missing folder changes none of them; then the reports are replaced and the
// store last: the reports are what other programs keep open (a browser, an
// editor), so a report that cannot be replaced stops the run before the store
// changes, and the reports already replaced get their old content back. Store
// and reports thus always describe the same records.
std::vector<TopicGroup> save_with_reports(const FetchRequest& request, const LoadedStore& store,
                                          const RecordIdSet& newly_seen_ids, FetchResult& result) {
    const fs::path& resources = request.resource_root.empty() ? request.root : request.resource_root;
    // The store is written beside the topics and reports, which only read the records too.
    FileReplacement replacement, store_replacement;
    auto store_damage =
        alongside([&] { return stage_records(store_replacement, request.root, store.records, store.damage); });
    std::vector<TopicGroup> topics = build_topic_groups(store.records, newly_seen_ids);
    const ReportPaths reports =
        stage_reports(replacement, request.root, store.records, topics, result.feed_errors, resources);
    if (auto damage = store_damage.get()) result.store_notice = damaged_store_notice(*damage);
    replacement.take_over(store_replacement);
    replacement.commit();
    result.report_path = path_to_utf8(reports.html);
    result.text_report_path = path_to_utf8(reports.text);
    return topics;
}

}  // namespace

std::string progress_text(const RunProgress& progress) {
    std::string text = "Feed " + std::to_string(progress.feed) + " von " + std::to_string(progress.feeds);
    if (progress.articles > 0) {
        text += " · Artikel " + std::to_string(progress.article) + " von " + std::to_string(progress.articles);
    }
    return text;
}

FetchRunOutcome process_feeds_with_topics(const FetchRequest& request) {
    FolderLockWait wait = request.lock_wait;
    wait.stop = request.control.stop;  // a stop ends the wait for another run as well
    FolderLock lock(folder_lock_path(request.root), wait);
    remove_leftovers_of_killed_runs(request.root);
    LoadedStore store = load_store(request.root);
    try {
        // Without a read state yet, what the store held before this run counts as read.
        seed_read_state_if_missing(request.root, store.records);
    } catch (const FileError&) {
        // The window then counts everything in the store as read when it opens.
    }

    FetchRunOutcome outcome;
    FetchResult& result = outcome.result;
    FeedsRead read = read_feeds(request, store.records, result);
    result.processed_count = static_cast<std::int64_t>(read.analysed.size());
    merge_into_store(store.records, read);
    std::vector<TopicGroup> topics = save_with_reports(request, store, read.newly_seen_ids, result);

    result.new_count = static_cast<std::int64_t>(read.newly_seen_ids.size());
    result.total_count = static_cast<std::int64_t>(store.records.size());
    result.new_record_ids.assign(read.newly_seen_ids.begin(), read.newly_seen_ids.end());
    std::sort(result.new_record_ids.begin(), result.new_record_ids.end());

    // The records analysed here carry the categories of their analysis; a
    // load of the saved store gives them those of title and summary.
    for (auto& record : store.records)
        if (read.analysed_ids.contains(record.record_id)) record.categories = loaded_categories(record);
    renew_topic_categories(topics, store.records, read.analysed_ids);
    outcome.records = std::move(store.records);
    outcome.topics = std::move(topics);
    return outcome;
}

FetchResult process_feeds(const FetchRequest& request) { return process_feeds_with_topics(request).result; }

}  // namespace tessholm

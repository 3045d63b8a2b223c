#include "tessholm/run/fetch_run.h"

#include "ordered_analysis.h"
#include "run_time_limit.h"
#include "tessholm/intake/feed_parser.h"
#include "tessholm/intake/google_links.h"
#include "tessholm/json/files.h"
#include "tessholm/net/web_address.h"
#include "tessholm/parallel_work.h"
#include "tessholm/reports/reports.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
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

}  // namespace

std::string progress_text(const RunProgress& progress) {
    std::string text = "Feed " + std::to_string(progress.feed) + " von " + std::to_string(progress.feeds);
    if (progress.articles > 0) {
        text += " · Artikel " + std::to_string(progress.article) + " von " + std::to_string(progress.articles);
    }
    return text;
}

FetchRunOutcome process_feeds_with_topics(const fs::path& root, const std::vector<std::string>& feed_urls,
                                          const std::vector<std::string>& keywords, const fs::path& resource_root,
                                          const FolderLockWait& lock_wait, const PageReading& pages,
                                          const RunControl& control) {
    FolderLockWait wait = lock_wait;
    wait.stop = control.stop;  // a stop ends the wait for another run as well
    FolderLock lock(folder_lock_path(root), wait);
    remove_leftovers_of_killed_runs(root);
    LoadedStore store = load_store(root);
    std::vector<ArticleRecord>& records = store.records;

    // Views of the records' ids: the records stay unchanged until the feeds are read.
    std::unordered_set<std::string_view> existing_ids, known_ids;
    std::unordered_set<std::string> handled_ids;
    RecordIdSet newly_seen_ids;
    for (const auto& record : records) {
        existing_ids.insert(record.record_id);
        if (!needs_reprocessing(record)) known_ids.insert(record.record_id);
    }

    FetchRunOutcome outcome;
    FetchResult& result = outcome.result;
    const auto stopped = [&control] { return control.stop != nullptr && control.stop->stop_requested(); };
    const auto tell = [&control](const RunProgress& progress) {
        if (control.on_progress) control.on_progress(progress);
    };
    std::vector<std::string> feeds;
    for (const auto& entry : feed_urls) {
        std::string feed_url = normalize_url(entry);
        if (!feed_url.empty()) feeds.push_back(std::move(feed_url));
    }
    const RunTimeLimit time_limit(control.stop, pages.time_limit);
    OrderedAnalysis analysis(keywords, pages, control.stop, time_limit);
    std::vector<ArticleRecord> new_records;  // in feed order, then item order
    for (std::size_t f = 0; f < feeds.size() && !stopped(); ++f) {
        const std::string& feed_url = feeds[f];
        RunProgress progress{static_cast<int>(f + 1), static_cast<int>(feeds.size()), 0, 0};
        tell(progress);
        std::vector<FeedItem> items;
        try {
            items = fetch_feed(feed_url, time_limit.network_stop());
        } catch (const std::exception& failure) {
            if (stopped()) break;
            const std::string message = time_limit.reached() ? run_time_limit_message(pages.time_limit) : failure.what();
            result.feed_errors.push_back(feed_url + ": " + message);
            continue;
        }
        result.feed_item_count += static_cast<std::int64_t>(items.size());
        std::vector<FeedItem> items_to_analyse;
        for (auto& item : items) {
            std::string id = record_id(item.url);
            if (handled_ids.contains(id) || known_ids.contains(id)) continue;
            handled_ids.insert(id);
            items_to_analyse.push_back(std::move(item));
            if (!existing_ids.contains(id)) newly_seen_ids.insert(id);
        }
        progress.articles = static_cast<int>(items_to_analyse.size());
        std::vector<ArticleRecord> analysed = analysis.analyze(items_to_analyse, [&](std::size_t item) {
            progress.article = static_cast<int>(item + 1);
            tell(progress);
        });
        new_records.insert(new_records.end(), std::make_move_iterator(analysed.begin()),
                           std::make_move_iterator(analysed.end()));
    }
    // The records change from here on: the views of their ids go first.
    existing_ids = {};
    known_ids = {};
    if (stopped()) {
        // Only what was analysed counts; the items not reached stay as they are stored.
        result.stopped = true;
        handled_ids.clear();
        for (const ArticleRecord& record : new_records) handled_ids.insert(record.record_id);
        std::erase_if(newly_seen_ids, [&](const std::string& id) { return !handled_ids.contains(id); });
    }

    // Re-processed records replace their stored forms; new ones follow in analysis order.
    std::erase_if(records, [&](const ArticleRecord& record) { return handled_ids.contains(record.record_id); });
    records.insert(records.end(), std::make_move_iterator(new_records.begin()),
                   std::make_move_iterator(new_records.end()));
    sort_newest_first(records);

    // The reports and the store change together. All three files are written
    // first, so that a full disk or a missing folder changes none of them; then
    // the reports are replaced and the store last: the reports are what other
    // programs keep open (a browser, an editor), so a report that cannot be
    // replaced stops the run before the store changes, and the reports
    // already replaced get their old content back. Store and reports thus
    // always describe the same records.
    const fs::path& resources = resource_root.empty() ? root : resource_root;
    // The store is written beside the topics and reports, which only read the records too.
    FileReplacement replacement, store_replacement;
    auto store_damage = alongside([&] { return stage_records(store_replacement, root, records, store.damage); });
    std::vector<TopicGroup> topics = build_topic_groups(records, newly_seen_ids);
    const ReportPaths reports = stage_reports(replacement, root, records, topics, result.feed_errors, resources);
    if (auto damage = store_damage.get()) result.store_notice = damaged_store_notice(*damage);
    replacement.take_over(store_replacement);
    replacement.commit();
    result.report_path = path_to_utf8(reports.html);
    result.text_report_path = path_to_utf8(reports.text);

    result.processed_count = static_cast<std::int64_t>(new_records.size());
    result.new_count = static_cast<std::int64_t>(newly_seen_ids.size());
    result.total_count = static_cast<std::int64_t>(records.size());
    result.new_record_ids.assign(newly_seen_ids.begin(), newly_seen_ids.end());
    std::sort(result.new_record_ids.begin(), result.new_record_ids.end());

    // The records analysed here carry the categories of their analysis; a
    // load of the saved store gives them those of title and summary.
    for (auto& record : records)
        if (handled_ids.contains(record.record_id)) record.categories = loaded_categories(record);
    renew_topic_categories(topics, records, handled_ids);
    outcome.records = std::move(records);
    outcome.topics = std::move(topics);
    return outcome;
}

FetchResult process_feeds(const fs::path& root, const std::vector<std::string>& feed_urls,
                          const std::vector<std::string>& keywords, const fs::path& resource_root,
                          const FolderLockWait& lock_wait, const PageReading& pages, const RunControl& control) {
    return process_feeds_with_topics(root, feed_urls, keywords, resource_root, lock_wait, pages, control).result;
}

}  // namespace tessholm

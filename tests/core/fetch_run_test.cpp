// The fetch run's bookkeeping over a real loopback server and a real program folder.
#include "tessholm/run/fetch_run.h"
#include "compression.h"
#include "loopback_http_server.h"
#include "sample_site.h"
#include "temp_folder.h"
#include "tessholm/files/file_error.h"
#include "tessholm/files/line_ends.h"
#include "tessholm/files/path_text.h"
#include "tessholm/net/web_address.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/store/read_state.h"
#include "tessholm/text/text.h"
#include "tessholm/topics/topics.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

using namespace tessholm;
using namespace tessholm::test;

namespace {

// Runs whole fetches against a local server and a temporary program folder, then checks three
// things together: the counts and errors returned, the store and reports on disk, and the requests
// that reached the server. A test usually puts records into the store, sets routes for feeds and
// pages, runs, and loads the store again. Several tests run twice over the same folder, because
// what the first run leaves decides which links the second one reads. Tests about locking,
// stopping and time limits work with server pauses and other threads, with wide margins around the
// times they check.
const std::vector<std::string> KEYWORDS = {"Tessholm", "Nordsee"};

// Titles and links go in without escaping, so they must not contain an ampersand or an angle
// bracket.
std::string rss(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>";
    for (const auto& [title, link] : items) xml += "<item><title>" + title + "</title><link>" + link + "</link></item>";
    return xml + "</channel></rss>";
}

std::string page(const std::string& words) {
    // Repeated up to at least 400 bytes, so that the page has enough text to count as an article,
    // unlike the short consent page used below. The blank added in each turn ends the loop even if
    // the words are empty.
    std::string text;
    while (text.size() < 400) text += words + " ";
    return "<html><head><title>Seite</title></head><body><p>" + text + "</p></body></html>";
}

ArticleRecord stored(const std::string& url, const std::string& summary, const std::string& fetched_at) {
    ArticleRecord record;
    // The id is computed from the address, as the tests also do for their expected ids, so a feed
    // item with the same link meets this record.
    record.record_id = record_id(url);
    record.title = "Gespeichert";
    record.url = url;
    record.final_url = url;
    record.fetched_at = fetched_at;
    record.relevance_label = "niedrig";
    record.categories = {"Sonstiges"};
    record.summary = summary;
    return record;
}

// GoogleTest builds a new fixture object for each test, so neither the folder nor the server's
// routes and request log carry over from one test to the next.
struct FetchRunTest : ::testing::Test {
    TempFolder root;
    LoopbackHttpServer server;

    // Uses the default page reading and control. Tests that need a time limit, a number of
    // transfers, a clock or a stop signal call process_feeds themselves.
    FetchResult run(const std::vector<std::string>& feeds, const FolderLockWait& lock_wait = {}) {
        return process_feeds({.root = root.path(),
                              .feeds = feeds,
                              .keywords = KEYWORDS,
                              .resource_root = sample_site_folder().parent_path().parent_path(),
                              .lock_wait = lock_wait});
    }

    // The message of the FileError that a run over the feeds ends with; empty when it succeeds.
    std::string failure_of_run(const std::vector<std::string>& feeds) {
        // Other exceptions pass through and fail the test, so a run that ends for an unrelated
        // reason is not taken for the expected file error.
        try {
            run(feeds);
        } catch (const FileError& error) {
            return error.what();
        }
        return "";
    }
};

// A clock that starts at a fixed time and moves on a second with each
// reading: a run's records get distinct fetch times, the same whenever the
// run is made.
Clock stepping_clock() {
    using namespace std::chrono;
    // Shared by pointer so that copies of the clock continue one count instead of starting again,
    // and atomic so that readings from several threads stay distinct.
    auto readings = std::make_shared<std::atomic<int>>(0);
    // fetch_add returns the old value: the first reading is 08:00:00, the eleventh 08:00:10.
    return [readings] { return sys_days{2026y / May / 4} + hours(8) + seconds(readings->fetch_add(1)); };
}

// Store and reports of a run as one text, the reports' own time stamps masked.
std::string run_output(const std::filesystem::path& root) {
    const std::string output = read_file(store_path(root)) + "\n---\n" + read_file(root / "report.html") + "\n---\n" +
                               read_file(root / "report.txt");
    // Matches the day-first form with dots, such as 04.05.2026 08:00. The fetch times in the store
    // use year-first dates with hyphens and stay visible to the comparison, which relies on them
    // to detect a different order.
    return std::regex_replace(output, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)"), "<Berichtszeit>");
}

}  // namespace

// Pages read several at once give the same store, reports and counts as pages
// read one after another, over the same responses: a page that fails, one
// that redirects, one that times out, one too short to stand for its article,
// a larger one (each read once), a link repeated in its feed and a link that
// two feeds share (read once).
TEST_F(FetchRunTest, ReadingPagesAtOnceGivesWhatReadingThemOneAfterAnotherGives) {
    const std::vector<std::pair<std::string, std::string>> ok_pages = {
        {"/eins", "Fähre nach Tessholm fährt wieder"}, {"/zwei", "Sturm an der Nordsee"},
        {"/drei", "Hafenfest auf Tessholm"},           {"/ziel", "Neuer Deich für Tessholm"},
        {"/geteilt", "Tessholm und die Nordsee"},      {"/platzhalter", "Wattwanderung vor Tessholm"}};
    for (const auto& [path, words] : ok_pages) server.route(path, HttpResponse::ok(page(words)));
    // The first word alone passes the 400 bytes, so the page holds it once and comes to a little
    // over 3,000 bytes.
    server.route("/lang", HttpResponse::ok(page(std::string(3000, 'x') + " Tessholm")));
    server.route("/kurz", HttpResponse::ok("<html><head><title>Einwilligung Tessholm</title></head><body>Ja</body>"));
    server.route("/fehlt", HttpResponse::error(404));
    server.route("/kaputt", HttpResponse::error(500));
    server.route("/weiter", HttpResponse::redirect(302, "/ziel"));
    HttpResponse silent = HttpResponse::ok(page("zu spät"));
    // Three seconds of silence against a wait limit of one second in both runs, so this page times
    // out in each.
    silent.pauses = {{0, std::chrono::seconds(3)}};
    server.route("/still", silent);
    server.route("/a.xml", HttpResponse::ok(rss({{"Eins", server.url("/eins")},
                                                 {"Kurz", server.url("/kurz")},
                                                 {"Fehlt", server.url("/fehlt")},
                                                 {"Weiter", server.url("/weiter")},
                                                 {"Still", server.url("/still")},
                                                 {"Zwei", server.url("/zwei")},
                                                 {"Lang", server.url("/lang")},
                                                 {"Eins noch mal", server.url("/eins")},
                                                 {"Geteilt", server.url("/geteilt")}})));
    // The fragment on the shared link is not part of the page's identity: it has to be recognised
    // as the link that the first feed already brought.
    server.route("/b.xml", HttpResponse::ok(rss({{"Geteilt in B", server.url("/geteilt#b")},
                                                 {"Drei", server.url("/drei")},
                                                 {"Kaputt", server.url("/kaputt")},
                                                 {"Platzhalter", server.url("/platzhalter")},
                                                 {"Bekannt", server.url("/bekannt")}})));
    // Both links come up again in the second feed. The placeholder summary Google News causes a
    // new analysis, the real summary does not.
    const std::vector<ArticleRecord> stored_before = {
        stored(server.url("/platzhalter"), "Google News", "2020-01-01T00:00:00+00:00"),
        stored(server.url("/bekannt"), "Schon gelesen", "2020-01-02T00:00:00+00:00")};
    const std::vector<std::string> feeds = {server.url("/a.xml"), server.url("/b.xml")};

    // A single transfer gives the reference result. The other setting keeps the default transfers
    // and shares just the shorter wait, so the number of transfers is the one difference between
    // the runs.
    PageReading one_after_another;
    one_after_another.transfers = {1, 1};
    one_after_another.limits.wait_seconds = 1;
    PageReading at_once;
    at_once.limits.wait_seconds = 1;
    TempFolder sequential_root, parallel_root;
    struct Run {
        FetchResult result;
        std::string output;
        // Number of requests by path, from this run alone.
        std::map<std::string, std::size_t> requests;
    };
    const auto run_in = [&](const TempFolder& folder, const PageReading& pages) {
        // Both runs must begin with the same two records and nothing else in the data folder, or
        // the outputs could differ for reasons unrelated to reading.
        std::filesystem::remove_all(folder.path() / "data");
        save_records(folder.path(), stored_before);
        // The server's log goes on across both runs, so the requests of this one are those after
        // this index.
        const std::size_t requests_before = server.request_count();
        // The members of a braced list are evaluated from left to right, so the run has finished
        // before run_output reads its files.
        Run run{process_feeds({.root = folder.path(),
                               .feeds = feeds,
                               .keywords = KEYWORDS,
                               .resource_root = sample_site_folder().parent_path().parent_path(),
                               .pages = pages,
                               .control = {.clock = stepping_clock()}}),
                run_output(folder.path()),
                {}};
        const std::vector<HttpRequest> requests = server.requests();
        for (std::size_t i = requests_before; i < requests.size(); ++i) ++run.requests[requests[i].target];
        return run;
    };

    // Each run's clock gives the same times in the same order: the fetch
    // times and the order by them match only when the records were taken in
    // the same order.
    Run sequential = run_in(sequential_root, one_after_another);
    Run parallel = run_in(parallel_root, at_once);

    EXPECT_EQ(parallel.output, sequential.output);
    EXPECT_EQ(parallel.requests, sequential.requests);
    EXPECT_EQ(parallel.requests["/lang"], 1u);
    EXPECT_EQ(sequential.requests["/eins"], 1u);
    EXPECT_EQ(sequential.requests["/geteilt"], 1u);
    EXPECT_EQ(sequential.requests.count("/bekannt"), 0u);
    // The feeds list 9 and 5 items. Without the repeated link and the shared one 12 links remain;
    // the one already read drops out, which leaves 11 to process. One of these replaces the stored
    // placeholder, so 10 are new, and with the 2 stored before there are 12 records.
    EXPECT_EQ(parallel.result.feed_item_count, 14);
    EXPECT_EQ(parallel.result.processed_count, 11);
    EXPECT_EQ(parallel.result.new_count, 10);
    EXPECT_EQ(parallel.result.total_count, 12);
    EXPECT_EQ(parallel.result.new_record_ids, sequential.result.new_record_ids);
    EXPECT_EQ(parallel.result.feed_errors, sequential.result.feed_errors);

    // The cases the comparison covers are really there.
    const std::string& output = sequential.output;
    // Pages that fail still become records, with the reason in them, which is why these texts are
    // looked for in the store and not among the feed errors.
    for (const std::string& expected :
         {std::string("HTTP-Status 404 (Not Found)"), std::string("HTTP-Status 500 (Internal Server Error)"),
          std::string("Zeitüberschreitung beim Warten auf Daten"), "\"final_url\": \"" + server.url("/ziel") + "\"",
          // the eleventh analysis, the last, at the run's clock
          std::string("\"fetched_at\": \"2026-05-04T08:00:10+00:00\"")}) {
        EXPECT_NE(output.find(expected), std::string::npos) << expected;
    }
}

// Pages are read ahead of the analysis, no more of them requested and not yet
// analysed than there are transfers, the page being analysed among them: with
// two transfers, the second page is asked for at once, the third only once
// the first page has arrived and been analysed.
TEST_F(FetchRunTest, ReadsNoMorePagesAheadThanThereAreTransfers) {
    using Clock = std::chrono::steady_clock;
    // Long enough to tell a request sent at once from one sent after the first page has arrived,
    // and short enough not to slow the test much.
    constexpr std::chrono::milliseconds FIRST_PAGE_PAUSE(800);
    std::mutex mutex;
    std::map<std::string, Clock::time_point> asked_at;
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string path : {"/eins", "/zwei", "/drei", "/vier"}) {
        // The path is copied because the handler runs long after the loop variable is gone. The
        // map and the mutex are captured by reference and outlive the run.
        server.route(path, [&, path](const HttpRequest&) {
            {
                // Held just for noting the time, so that requests handled at the same moment do
                // not wait for one another.
                std::lock_guard lock(mutex);
                asked_at[path] = Clock::now();
            }
            HttpResponse response = HttpResponse::ok(page("Hafenfest auf Tessholm " + path));
            // The pause holds back the first page alone. Its analysis cannot start until it is
            // over, and that delay is what the third request must wait for.
            if (path == "/eins") response.pauses = {{0, FIRST_PAGE_PAUSE}};
            return response;
        });
        items.emplace_back(path.substr(1), server.url(path));
    }
    server.route("/a.xml", HttpResponse::ok(rss(items)));
    PageReading pages;
    // One transfer for the page being analysed and one for the page read ahead.
    pages.transfers.max_transfers = 2;

    const FetchResult result =
        process_feeds({.root = root.path(), .feeds = {server.url("/a.xml")}, .keywords = KEYWORDS, .pages = pages});

    EXPECT_EQ(result.processed_count, 4);
    // The map is shared with the server's handlers, so the test takes the same lock to read it.
    std::lock_guard lock(mutex);
    ASSERT_EQ(asked_at.size(), 4u);
    // The second request came while the first page was still paused; the third could not, because
    // no place became free before the pause ended.
    EXPECT_LT(asked_at["/zwei"] - asked_at["/eins"], FIRST_PAGE_PAUSE);
    EXPECT_GE(asked_at["/drei"] - asked_at["/eins"], FIRST_PAGE_PAUSE);
}

// Compressed answers that are no page say why: one that unpacks to zeros
// within the size limit, and bombs beyond it, whatever they hold.
TEST_F(FetchRunTest, ACompressedAnswerThatIsNoPageSaysWhy) {
    const auto gzip_answer = [](std::string body) {
        return HttpResponse::ok(std::move(body)).with_header("Content-Encoding", "gzip");
    };
    // Grown until the unpacked text is larger than the limit for a page. The repeated words
    // compress very well, so the bytes sent remain far fewer.
    std::string text_bomb;
    while (text_bomb.size() <= MAX_PAGE_BODY_BYTES) text_bomb += page("Tessholm Nachricht");
    // 5 MiB of zeros stay below the limit of 16 MiB and are judged by their content; 64 MiB exceed
    // it and are refused for their size.
    server.route("/nullen", gzip_answer(gzip_of_zeros(std::size_t{5} << 20)));
    server.route("/nullen-bombe", gzip_answer(gzip_of_zeros(std::size_t{64} << 20)));
    server.route("/text-bombe", gzip_answer(compress(text_bomb, Wrapping::gzip)));
    server.route("/gepackt", gzip_answer(compress(page("Tessholm Nachricht"), Wrapping::gzip)));
    server.route("/feed.xml", HttpResponse::ok(rss({{"Nullen", server.url("/nullen")},
                                                    {"Nullen-Bombe", server.url("/nullen-bombe")},
                                                    {"Text-Bombe", server.url("/text-bombe")},
                                                    {"Gepackt", server.url("/gepackt")}})));
    run({server.url("/feed.xml")});
    std::map<std::string, std::string> errors;
    // Keyed by title, which the records take from the feed item.
    for (const ArticleRecord& record : load_records(root.path())) errors[record.title] = record.error;
    const std::string too_large =
        "Artikel konnte nicht vollständig geladen werden: Antwort zu groß (mehr als 16 MiB); "
        "nicht weiter gelesen";
    EXPECT_EQ(errors["Nullen"],
              "Artikel konnte nicht vollständig geladen werden: Komprimierte Antwort ohne lesbaren Text");
    EXPECT_EQ(errors["Nullen-Bombe"], too_large);
    EXPECT_EQ(errors["Text-Bombe"], too_large);
    // The counterpart to the other three: gzip as such is accepted, so the errors above come from
    // size and content.
    EXPECT_EQ(errors["Gepackt"], "");
}

// A run reads the web for a bounded time whatever the servers do: what is not
// read by then is named and comes back in the next run.
TEST_F(FetchRunTest, TheRunsTimeLimitEndsSlowReadingAndLeavesItForTheNextRun) {
    server.route("/schnell", HttpResponse::ok(page("Fähre nach Tessholm")));
    server.route("/danach", HttpResponse::ok(page("Hafenfest auf Tessholm")));
    // Counts requests across both runs: the first meets the long pause, later ones are answered at
    // once, so the second run can succeed. Atomic because the handler does not run on the test's
    // thread.
    std::atomic<int> slow_requests = 0;
    server.route("/langsam", [&](const HttpRequest&) {
        HttpResponse response = HttpResponse::ok(page("Sturm vor Tessholm"));
        if (slow_requests++ == 0) response.pauses = {{0, std::chrono::seconds(30)}};
        return response;
    });
    server.route("/a.xml", HttpResponse::ok(rss({{"Schnell", server.url("/schnell")},
                                                 {"Langsam", server.url("/langsam")},
                                                 {"Danach", server.url("/danach")}})));
    // Its page needs no route, since the time limit is reached before this feed is read.
    server.route("/b.xml", HttpResponse::ok(rss({{"Später", server.url("/spaeter")}})));
    PageReading pages;
    pages.time_limit = std::chrono::seconds(2);

    const auto started = std::chrono::steady_clock::now();
    const FetchResult first = process_feeds({.root = root.path(),
                                             .feeds = {server.url("/a.xml"), server.url("/b.xml")},
                                             .keywords = KEYWORDS,
                                             .pages = pages});
    // Well above the limit of 2 seconds, to allow for slow machines, and well below the server's
    // pause of 30, so a run that waited for the server would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // A feed not reached in time is reported as an error under its address, which tells it apart
    // from a feed that had no items.
    EXPECT_EQ(first.feed_errors,
              std::vector<std::string>{server.url("/b.xml") + ": Zeitlimit des Abrufs (2 Sekunden) erreicht"});
    std::map<std::string, ArticleRecord> by_title;
    // The list returned by load_records lives until the loop ends, so its records can be moved
    // out.
    for (ArticleRecord& record : load_records(root.path())) by_title[record.title] = std::move(record);
    EXPECT_TRUE(by_title["Schnell"].content_available);
    EXPECT_TRUE(by_title["Danach"].content_available);  // read beside the slow one, in time
    EXPECT_FALSE(by_title["Langsam"].content_available);
    EXPECT_EQ(by_title["Langsam"].error,
              "Artikel konnte nicht vollständig geladen werden: Zeitlimit des Abrufs (2 Sekunden) erreicht");

    const FetchResult second = run({server.url("/a.xml")});
    // The page cut off by the limit already has a record, so reading it again counts as processed
    // but not as new. The two pages that were read in time are left alone.
    EXPECT_EQ(second.new_count, 0);
    EXPECT_EQ(second.processed_count, 1);
    for (const ArticleRecord& record : load_records(root.path())) {
        if (record.title == "Langsam") {
            EXPECT_TRUE(record.content_available);
        }
    }
}

TEST_F(FetchRunTest, AnalysesEachNewLinkOnceAndSortsNewestFirst) {
    server.route("/a.html", HttpResponse::ok(page("Fähre nach Tessholm")));
    server.route("/b.html", HttpResponse::ok(page("Sturm an der Nordsee")));
    server.route("/eins.xml", HttpResponse::ok(rss({{"A", server.url("/a.html")}, {"B", server.url("/b.html")}})));
    // The same page under another title and with a fragment: it counts as a feed item but brings
    // no second record.
    server.route("/zwei.xml", HttpResponse::ok(rss({{"B noch mal", server.url("/b.html") + "#x"}})));

    // The blank entry stands for an empty line in the list of feeds. It is skipped and does not
    // appear as a feed error.
    auto result = run({server.url("/eins.xml"), "   ", server.url("/zwei.xml")});
    EXPECT_EQ(result.feed_item_count, 3);
    EXPECT_EQ(result.processed_count, 2);
    EXPECT_EQ(result.new_count, 2);
    EXPECT_EQ(result.total_count, 2);
    EXPECT_TRUE(result.feed_errors.empty());
    auto expected_ids = std::vector<std::string>{record_id(server.url("/a.html")), record_id(server.url("/b.html"))};
    // The result lists its ids in sorted order, not in the order of the feed, so the expected list
    // has to be sorted too.
    std::sort(expected_ids.begin(), expected_ids.end());
    EXPECT_EQ(result.new_record_ids, expected_ids);
    EXPECT_EQ(server.request_count("/b.html"), 1u);
    EXPECT_EQ(result.report_path, (root / "report.html").string());
    EXPECT_EQ(result.text_report_path, (root / "report.txt").string());
    EXPECT_TRUE(std::filesystem::exists(root / "report.txt"));

    auto records = load_records(root.path());
    ASSERT_EQ(records.size(), 2u);
    // Times written in one fixed UTC format compare correctly as text. Equality is allowed, since
    // both pages may be analysed within the same second.
    EXPECT_GE(records[0].fetched_at, records[1].fetched_at);

    // Known links cost nothing the next time.
    auto again = run({server.url("/eins.xml")});
    EXPECT_EQ(again.new_count, 0);
    EXPECT_EQ(again.processed_count, 0);
    EXPECT_EQ(again.total_count, 2);
    EXPECT_EQ(server.request_count("/a.html"), 1u);
    // The second run writes the store again; full equality shows that the known records pass
    // through it unchanged, fetch times included.
    EXPECT_EQ(load_records(root.path()), records);
}

TEST_F(FetchRunTest, ReprocessesPlaceholderSummariesOnlyWhenTheirLinkComesAgain) {
    std::string placeholder_url = server.url("/platzhalter.html");
    std::string kept_url = server.url("/bleibt.html");
    std::string other_url = server.url("/anders.html");
    // The blank and tab around the first placeholder check that it is recognised after trimming.
    // The second is a placeholder as well, but its link is missing from the feed, so it has to
    // stay.
    save_records(root.path(), {stored(placeholder_url, "  Google News\t", "2020-01-01T00:00:00+00:00"),
                               stored(kept_url, "Google News", "2020-01-02T00:00:00+00:00"),
                               stored(other_url, "Echte Zusammenfassung", "2020-01-03T00:00:00+00:00")});
    server.route("/platzhalter.html", HttpResponse::ok(page("Hafen von Tessholm")));
    // The page of the other link has no route on purpose: its record has a real summary, so no
    // request for it may arrive.
    server.route("/feed.xml", HttpResponse::ok(rss({{"Neu gelesen", placeholder_url}, {"Anders", other_url}})));

    auto result = run({server.url("/feed.xml")});
    EXPECT_EQ(result.new_count, 0);
    EXPECT_EQ(result.processed_count, 1);
    EXPECT_EQ(result.total_count, 3);
    EXPECT_TRUE(result.new_record_ids.empty());
    EXPECT_EQ(server.request_count("/anders.html"), 0u);

    auto records = load_records(root.path());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].url, placeholder_url);  // re-analysed now, so newest
    EXPECT_EQ(records[0].title, "Neu gelesen");
    // The two untouched records follow by their old times, 3 January before 2 January.
    EXPECT_EQ(records[1].url, other_url);
    EXPECT_EQ(records[1].summary, "Echte Zusammenfassung");
    EXPECT_EQ(records[2].url, kept_url);
}

// The run's reports show the categories of its analyses; the store it hands
// over, and its topics, are those that loading the saved store gives.
TEST_F(FetchRunTest, HandsOverTheStoreAsALoadGivesItWithItsTopics) {
    // Stored a moment ago, so that the new report joins its topic.
    ArticleRecord known = stored("https://a.example/baenke", "Die Gemeinde stellt am Deich neue Bänke auf.", utc_now());
    known.title = "Neue Bänke am Deich von Utersand";
    // Saved before the run so that the new article finds a record to share a topic with.
    save_records(root.path(), {known});
    server.route("/feed.xml", HttpResponse::ok(rss({{"Bänke am Deich", server.url("/neu.html")}})));
    // Speaks of the same place and benches as the stored record, which brings the two together
    // although the page's own title is about a concert.
    std::string text;
    while (text.size() < 400) text += "Auf Utersand stehen jetzt zwei weitere Bänke am Deich. ";
    server.route("/neu.html", HttpResponse::ok("<html><head><title>Konzert im Museum</title></head><body><p>" + text +
                                               "</p></body></html>"));

    const FetchRunOutcome outcome =
        process_feeds_with_topics({.root = root.path(), .feeds = {server.url("/feed.xml")}, .keywords = KEYWORDS});

    const auto loaded = load_records(root.path());
    EXPECT_EQ(outcome.records, loaded);
    const RecordIdSet new_ids(outcome.result.new_record_ids.begin(), outcome.result.new_record_ids.end());
    // The topics are built again from the loaded records with the ids of this run marked as new,
    // and must equal those handed over.
    EXPECT_EQ(outcome.topics, build_topic_groups(loaded, new_ids));
    ASSERT_EQ(outcome.topics.size(), 1u);
    // These categories differ from the ones in the report below, which also name Kultur and
    // Veranstaltung. Building the report and the topics handed over from the same category lists
    // would break one of the two expectations.
    EXPECT_EQ(outcome.topics[0].categories, (std::vector<std::string>{"Politik", "Sonstiges"}));
    const std::string report = read_file(root / "report.txt");
    const std::size_t categories = report.find("   Themen: ");
    ASSERT_NE(categories, std::string::npos);
    // Takes the rest of the line up to whichever line end the platform writes.
    EXPECT_EQ(report.substr(categories, report.find_first_of("\r\n", categories) - categories),
              "   Themen: Kultur, Politik, Veranstaltung");
}

TEST_F(FetchRunTest, WithoutAReadStateWhatTheStoreHeldCountsAsReadAndWhatTheRunAddsNot) {
    save_records(root.path(), {stored("https://a.example/alt", "x", "2020-01-01T00:00:00+00:00")});
    server.route("/neu.html", HttpResponse::ok(page("Hafen von Tessholm")));
    server.route("/feed.xml", HttpResponse::ok(rss({{"Neu", server.url("/neu.html")}})));
    EXPECT_EQ(run({server.url("/feed.xml")}).new_count, 1);
    // Nothing has saved a read state so far. The set must hold the old record alone; if the new
    // one were in it, the user would not see it as unread.
    EXPECT_EQ(load_read_state(root.path(), {}).read_ids, RecordIdSet{record_id("https://a.example/alt")});

    // An existing read state is the window's: a run leaves it as it is.
    save_read_state(root.path(), {});
    run({server.url("/feed.xml")});
    EXPECT_TRUE(load_read_state(root.path(), {}).read_ids.empty());
}

TEST_F(FetchRunTest, FailedFeedsAreListedInOrderAndTheStoreIsStillSaved) {
    // The first feed gets an answer with an error status, the second no connection at all. The
    // fragment on the first is dropped both from the request and from the message.
    auto result = run({server.url("/fehlt.xml#teil"), "http://127.0.0.1:1/zu"});
    ASSERT_EQ(result.feed_errors.size(), 2u);
    EXPECT_TRUE(result.feed_errors[0].starts_with(server.url("/fehlt.xml") + ": ")) << result.feed_errors[0];
    EXPECT_NE(result.feed_errors[0].find("HTTP-Status 404 (Not Found)"), std::string::npos);
    EXPECT_TRUE(result.feed_errors[1].starts_with("http://127.0.0.1:1/zu: ")) << result.feed_errors[1];
    EXPECT_EQ(result.feed_item_count, 0);
    EXPECT_EQ(result.new_count, 0);
    EXPECT_EQ(server.requests_to("/fehlt.xml").at(0).target, "/fehlt.xml");
    // Even with no records the store is written, as an empty list.
    EXPECT_EQ(read_file(store_path(root.path())), "[]");
    EXPECT_TRUE(std::filesystem::exists(root / "report.html"));
    // report.txt names the same errors under its heading.
    EXPECT_NE(read_file(root / "report.txt")
                  .find(to_platform_line_ends("bekannte Themen.\n\nFeed-Fehler:\n- " + result.feed_errors[0] + "\n- " +
                                              result.feed_errors[1] + "\n\nThemenübersicht\n")),
              std::string::npos);
}

TEST_F(FetchRunTest, EmptyFeedListRewritesTheStoreSortedWithEqualTimesInStoredOrder) {
    // Enough records that sorting them in place would mix up equal times.
    std::vector<ArticleRecord> records;
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string fetched_at = i % 3 == 0 ? "2020-01-01T00:00:00+00:00" : "2021-01-01T00:00:00+00:00";
        records.push_back(stored("https://a.example/" + std::to_string(i), "x", fetched_at));
        // Records with the later time belong in front and are collected here in stored order: 40
        // of the 60. The loop below appends the 20 older ones, 0, 3, 6 and so on.
        if (i % 3 != 0) expected.push_back(records.back().url);
    }
    for (int i = 0; i < 60; i += 3) expected.push_back("https://a.example/" + std::to_string(i));
    save_records(root.path(), records);
    // Without feeds there is nothing to read, yet the run still sorts and saves the store.
    auto result = run({});
    EXPECT_EQ(result.total_count, 60);
    EXPECT_EQ(result.feed_item_count + result.new_count + result.processed_count, 0);
    std::vector<std::string> urls;
    for (const ArticleRecord& record : load_records(root.path())) urls.push_back(record.url);
    EXPECT_EQ(urls, expected);
}

TEST_F(FetchRunTest, RemovesOnlyTheTemporaryFilesThatKilledRunsLeft) {
    namespace fs = std::filesystem;
    // A leftover has the name of a file that the run writes, then .tmp- and two numbers joined by
    // a hyphen, and lies in that file's own folder.
    const fs::path leftovers[] = {root / "report.html.tmp-81234567890-0", root / "report.txt.tmp-5-12",
                                  root / "data" / "articles.json.tmp-77-3",
                                  root / "assets" / "tessholm_alert_logo.svg.tmp-1-1"};
    // Each of these misses the pattern in one respect: letters for the numbers, a missing second
    // number, text after or before the name, a file the run does not write, a third number, or the
    // wrong folder.
    const fs::path look_alikes[] = {root / "report.html.tmp-entwurf",      root / "report.txt.tmp-5-",
                                    root / "report.txt.tmp-5-12.bak",      root / "mein report.txt.tmp-5-12",
                                    root / "config.json.tmp-5-12",         root / "data" / "articles.json.tmp-1-2-3",
                                    root / "data" / "report.html.tmp-5-12"};
    for (const fs::path& file : leftovers) write_file(file, "halb geschrieben");
    for (const fs::path& file : look_alikes) write_file(file, "gehört dem Nutzer");
    // The name of this folder fits the pattern exactly; being a folder is what protects it.
    write_file(root / "report.txt.tmp-6-1" / "inhalt", "ein Ordner, keine Datei von uns");

    // An empty list of feeds is enough, as the clean-up does not depend on there being anything to
    // read.
    run({});

    for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : look_alikes) EXPECT_EQ(read_file(file), "gehört dem Nutzer") << file;
    EXPECT_TRUE(fs::exists(root / "report.txt.tmp-6-1" / "inhalt"));
}

TEST_F(FetchRunTest, WaitsWhileAnotherRunHoldsTheFolderAndSaysSo) {
    server.route("/feed.xml", HttpResponse::ok(rss({{"Tessholm Fähre", server.url("/a")}})));
    // Held through a pointer so that the other thread can release the lock at a chosen moment by
    // destroying the object.
    auto other_run = std::make_unique<FolderLock>(folder_lock_path(root.path()));
    std::thread other_run_ends([&other_run] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other_run.reset();
    });
    std::vector<bool> told;
    FolderLockWait wait;
    // Called with true when the waiting begins and with false once the folder is free, so a window
    // can show a notice and take it away again.
    wait.on_waiting = [&told](bool waiting) { told.push_back(waiting); };

    const FetchResult result = run({server.url("/feed.xml")}, wait);
    // Must come before the test ends: a thread object destroyed while still joinable terminates
    // the program.
    other_run_ends.join();

    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // The page has no route and cannot be loaded, but the item still becomes a new record.
    EXPECT_EQ(result.new_count, 1);
}

TEST_F(FetchRunTest, GivesUpWhenAnotherRunHoldsTheFolderTooLongAndTouchesNothing) {
    save_records(root.path(), {stored("https://a.example/1", "x", "2020-01-01T00:00:00+00:00")});
    const std::string store_before = read_file(store_path(root.path()));
    write_file(root / "report.txt.tmp-5-12", "halb geschrieben");
    const FolderLock other_run(folder_lock_path(root.path()));
    std::vector<bool> told;
    FolderLockWait wait;
    // The message names this limit and uses the singular for one second.
    wait.limit = std::chrono::seconds(1);
    wait.on_waiting = [&told](bool waiting) { told.push_back(waiting); };

    const auto start = std::chrono::steady_clock::now();
    try {
        run({server.url("/feed.xml")}, wait);
        // Reached only if the run returns, which would mean that it went ahead without the lock.
        ADD_FAILURE() << "no failure";
    } catch (const FolderLockTimeout& timeout) {
        EXPECT_STREQ(timeout.what(),
                     "Ein anderer Abruf läuft noch nach 1 Sekunde Wartezeit; dieser Abruf wurde abgebrochen. Bitte "
                     "später erneut versuchen.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // There is no closing false, because the wait ended in an error and not with the folder.
    EXPECT_EQ(told, std::vector<bool>{true});
    // The lock comes before any reading, so a run that has to give up sends no request.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(read_file(store_path(root.path())), store_before);
    EXPECT_TRUE(std::filesystem::exists(root / "report.txt.tmp-5-12"));  // another run's to remove
    EXPECT_FALSE(std::filesystem::exists(root / "report.html"));
}

// A report that cannot be replaced fails the run, and the store and both
// reports stay as they were: they never describe different records.
TEST_F(FetchRunTest, AReportThatCannotBeReplacedLeavesStoreAndReportsAsTheyWere) {
    server.route("/feed.xml", HttpResponse::ok(rss({{"Tessholm Fähre", server.url("/a")}})));
    server.route("/a", HttpResponse::ok(page("Tessholm Nordsee Fähre Hafen")));
    // Creates the store and both reports without records, as the state that the failing run must
    // leave in place.
    run({});
    const std::string store_before = read_file(store_path(root.path()));
    const std::string html_before = read_file(root / "report.html");
    // A folder with content where report.txt belongs: no file can replace it.
    std::filesystem::remove(root / "report.txt");
    // The file inside matters: some systems let a rename replace an empty folder.
    write_file(root / "report.txt" / "inhalt", "x");

    const std::string message = failure_of_run({server.url("/feed.xml")});

    EXPECT_TRUE(message.starts_with("Die Datei " + path_to_utf8(root / "report.txt") + " konnte nicht ersetzt werden"))
        << message;
    // The failing run had a new article to save. Equality here shows that the store did not run
    // ahead of the reports, and the next line that the HTML report, which could have been
    // replaced, was not.
    EXPECT_EQ(read_file(store_path(root.path())), store_before);
    EXPECT_EQ(read_file(root / "report.html"), html_before);
}

#ifdef _WIN32
// Holds a file open as an editor might, without delete sharing, so that
// Windows lets no one replace it while the handle is open.
class HeldOpen {
public:
    // Sharing for reading and writing but not for deletion lets the run still read the file, while
    // Windows refuses to rename another file over it.
    explicit HeldOpen(const std::filesystem::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        // A failed expectation does not stop the constructor; release then finds the invalid
        // handle and closes nothing.
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
    }
    ~HeldOpen() { release(); }
    // Copying is ruled out because two owners would close the same handle twice.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    // Marks the handle as invalid after closing it, so that the destructor does nothing if the
    // test has released it earlier.
    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

TEST_F(FetchRunTest, AReportHeldOpenBrieflyIsReplacedOnceItIsFree) {
    server.route("/feed.xml", HttpResponse::ok(rss({{"Tessholm Fähre", server.url("/a")}})));
    server.route("/a", HttpResponse::ok(page("Tessholm Nordsee Fähre Hafen")));
    run({});
    const std::string text_before = read_file(root / "report.txt");
    HeldOpen editor(root / "report.txt");
    // Frees the file after 300 milliseconds, while the run is still trying to replace it.
    std::thread closing([&editor] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        editor.release();
    });

    const FetchResult result = run({server.url("/feed.xml")});
    // Joined before the checks, so the handle is closed for certain and the other thread no longer
    // uses the object when it is destroyed.
    closing.join();

    EXPECT_EQ(result.new_count, 1);
    EXPECT_EQ(load_records(root.path()).size(), 1u);
    // The first run had no items, so a replaced report must differ from the one it wrote.
    EXPECT_NE(read_file(root / "report.txt"), text_before);
}

TEST_F(FetchRunTest, AReportHeldOpenThroughoutFailsTheRunAndChangesNothing) {
    server.route("/feed.xml", HttpResponse::ok(rss({{"Tessholm Fähre", server.url("/a")}})));
    server.route("/a", HttpResponse::ok(page("Tessholm Nordsee Fähre Hafen")));
    run({});
    const std::string store_before = read_file(store_path(root.path()));
    const std::string html_before = read_file(root / "report.html");
    const std::string text_before = read_file(root / "report.txt");
    // Released by its destructor at the end of the test, ahead of the fixture's members, so the
    // file is free again before the temporary folder goes.
    const HeldOpen editor(root / "report.txt");

    const std::string message = failure_of_run({server.url("/feed.xml")});

    EXPECT_TRUE(message.starts_with("Die Datei " + path_to_utf8(root / "report.txt") + " konnte nicht ersetzt werden"))
        << message;
    EXPECT_EQ(read_file(store_path(root.path())), store_before);
    EXPECT_EQ(read_file(root / "report.html"), html_before);
    EXPECT_EQ(read_file(root / "report.txt"), text_before);
}
#endif

// A run stopped while a page hangs ends at once and keeps what it analysed
// before, as if the feed had held only those items: the store and both reports
// hold them, and the items not reached are new in the next run. Pages read
// one after another and several at once alike.
TEST_F(FetchRunTest, AStoppedRunKeepsWhatItAnalysedAndLeavesTheRestNew) {
    for (const std::size_t transfers : {std::size_t{1}, std::size_t{8}}) {
        SCOPED_TRACE(transfers);
        // A new folder for each pass, so the second does not find the records of the first.
        TempFolder folder;
        StopSignal stop;
        std::atomic<bool> first_run = true;
        // The routes are set again in each pass, since the hanging handler refers to this pass's
        // own flag.
        server.route("/eins", HttpResponse::ok(page("Fähre nach Tessholm fährt wieder")));
        server.route("/zwei", HttpResponse::ok(page("Sturm an der Nordsee")));
        server.route("/vier", HttpResponse::ok(page("Hafenfest auf Tessholm")));
        server.route("/haengt", [&](const HttpRequest&) {
            HttpResponse response = HttpResponse::ok(page("Neuer Deich für Tessholm"));
            // Hangs in the stopped run and answers at once in the next. The flag is atomic because
            // the test changes it while the server's threads may read it.
            if (first_run) response.pauses = {{0, std::chrono::seconds(60)}};
            return response;
        });
        server.route("/a.xml", HttpResponse::ok(rss({{"Eins", server.url("/eins")},
                                                     {"Zwei", server.url("/zwei")},
                                                     {"Hängt", server.url("/haengt")},
                                                     {"Vier", server.url("/vier")}})));
        // The second feed is not reached before the stop. The page it names has no route, so in
        // the next run its item becomes a record with an error, which still counts as new.
        server.route("/b.xml", HttpResponse::ok(rss({{"Fünf", server.url("/fuenf")}})));
        const std::vector<std::string> feeds = {server.url("/a.xml"), server.url("/b.xml")};
        PageReading pages;
        pages.transfers.max_transfers = transfers;
        std::vector<std::string> progress;
        RunControl control;
        control.stop = &stop;
        control.on_progress = [&](const RunProgress& step) {
            progress.push_back(progress_text(step));
            // The third item is the hanging page, and progress is reported before its analysis, so
            // two articles are complete when the stop is requested.
            if (step.article == 3) stop.request_stop();  // the user stops while that page hangs
        };

        const auto started = std::chrono::steady_clock::now();
        const FetchResult stopped = process_feeds(
            {.root = folder.path(), .feeds = feeds, .keywords = KEYWORDS, .pages = pages, .control = control});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));  // not the server's 60 s

        EXPECT_TRUE(stopped.stopped);
        // With eight transfers the fourth page may already have been read ahead. It does not
        // count, because a page is kept only once it has been analysed in its turn.
        EXPECT_EQ(stopped.new_count, 2);
        EXPECT_EQ(stopped.processed_count, 2);
        EXPECT_EQ(stopped.total_count, 2);
        // Unlike a time limit, a stop does not list the unread feed as an error.
        EXPECT_TRUE(stopped.feed_errors.empty());
        // The missing entries matter as much as those present: neither a fourth article nor a
        // second feed is announced after the stop.
        EXPECT_EQ(progress,
                  (std::vector<std::string>{"Feed 1 von 2", "Feed 1 von 2 · Artikel 1 von 4",
                                            "Feed 1 von 2 · Artikel 2 von 4", "Feed 1 von 2 · Artikel 3 von 4"}));
        std::vector<std::string> kept;
        for (const ArticleRecord& record : load_records(folder.path())) kept.push_back(record.url);
        // The store is ordered by fetch time, so both lists are put in the order of their
        // addresses for the comparison.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{server.url("/eins"), server.url("/zwei")}));
        const std::string text_report = read_file(folder / "report.txt");
        EXPECT_NE(text_report.find("Eins"), std::string::npos);
        EXPECT_EQ(text_report.find("Vier"), std::string::npos);

        first_run = false;
        // Runs without the control object, so the stop signal, which is still set, has no effect
        // on it.
        const FetchResult next =
            process_feeds({.root = folder.path(), .feeds = feeds, .keywords = KEYWORDS, .pages = pages});
        EXPECT_FALSE(next.stopped);
        // The hanging page left no record behind and is therefore new here, as are the item after
        // it and the one from the unread feed: 3 new records, and 5 with the 2 kept.
        std::vector<std::string> left_new = {record_id(server.url("/haengt")), record_id(server.url("/vier")),
                                             record_id(server.url("/fuenf"))};
        std::sort(left_new.begin(), left_new.end());
        EXPECT_EQ(next.new_record_ids, left_new);
        EXPECT_EQ(next.total_count, 5);
    }
}

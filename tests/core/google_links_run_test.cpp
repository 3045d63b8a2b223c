// Fetch runs over feeds with Google's links, Google News and the publishers
// served on loopback: the article is read from the publisher, never from
// Google's consent wall or redirect pages.
#include "google_news_site.h"
#include "loopback_http_server.h"
#include "temp_folder.h"
#include "tessholm/analysis/item_analysis.h"
#include "tessholm/net/web_address.h"
#include "tessholm/run/fetch_run.h"
#include "tessholm/store/article_store.h"
#include "tessholm/topics/topics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tessholm;
using namespace tessholm::test;

namespace {

const std::vector<std::string> KEYWORDS = {"Tessholm"};

// Two loopback servers keep the traffic apart, so a test can count what was asked of Google and
// what of the publisher. The member order matters: google is built from google_server and must be
// declared after it. The root folder holds the store, and gtest builds a new fixture for each
// test, so no records pass from one test to another.
struct GoogleLinksRun : ::testing::Test {
    TempFolder root;
    LoopbackHttpServer publisher;
    LoopbackHttpServer google_server;
    GoogleNewsSite google{google_server};
    PageReading pages;

    // Sends the decoding requests to the loopback server, where the tests set the answers and
    // count the calls.
    GoogleLinksRun() { pages.google.news_service_url = google.service_url(); }

    // All calls within one test share the root folder, so a second run meets the records that the
    // first one stored. The tests of repeated and healed links depend on this.
    FetchResult run(const std::vector<std::string>& feeds) {
        return process_feeds({.root = root.path(), .feeds = feeds, .keywords = KEYWORDS, .pages = pages});
    }

    // The key is the link as the feed gave it, not the address the page was finally read from. Two
    // links to one page therefore stay two entries.
    std::map<std::string, ArticleRecord> records_by_url() {
        std::map<std::string, ArticleRecord> by_url;
        // std::move is only a cast here. The record is emptied by the assignment itself, after
        // record.url has served as the key.
        for (ArticleRecord& record : load_records(root.path())) by_url[record.url] = std::move(record);
        return by_url;
    }

    // Looks at the requests received so far, so it belongs at the end of a test, after the last
    // run.
    void expect_no_cookie_sent() {
        for (const LoopbackHttpServer* server : {&publisher, &google_server})
            for (const HttpRequest& request : server->requests())
                EXPECT_FALSE(request.header("Cookie")) << request.target;
    }
};

// Common beginning of the stored error for a Google News link that could not be resolved. The
// tests append the reason in brackets.
const std::string UNRESOLVED = std::string(PAGE_ERROR_PREFIX) + "Google-News-Link nicht auflösbar";

// Sends one link of each kind through a whole run: an old id, two newer ids, an id of another kind
// and an Alerts redirect. The record must stay under the feed's link while its content and final
// address come from the publisher.
TEST_F(GoogleLinksRun, every_kind_of_google_link_is_read_at_the_publisher) {
    publisher.route("/alt", HttpResponse::redirect(301, "/alt-neu"));
    publisher.route("/alt-neu", HttpResponse::ok(article_page("Fähre nach Tessholm fährt wieder")));
    publisher.route("/neu-1", HttpResponse::ok(article_page("Sturmflut vor Tessholm")));
    publisher.route("/neu-2", HttpResponse::redirect(302, "/neu-2-ziel"));
    publisher.route("/neu-2-ziel", HttpResponse::ok(article_page("Hafenfest auf Tessholm")));
    publisher.route("/alarm", HttpResponse::ok(article_page("Deichschau auf Tessholm")));
    // An old id holds the publisher's address itself, so this link needs no request to Google. The
    // address redirects once more, which makes /alt-neu the final one.
    const std::string old_link = google_news_link(old_google_news_id(publisher.url("/alt")));
    // A newer id does not hold its address. The test site has to know it first, so that its
    // signature page and decoder can answer for it.
    const std::string new_link_1 = google_news_link(google.add_article(publisher.url("/neu-1")));
    const std::string new_link_2 = google_news_link(google.add_article(publisher.url("/neu-2")));
    // This id is of a kind that cannot be resolved. The item must still be stored, with an error
    // and the feed's own text.
    const std::string video_link = "https://news.google.com/rss/articles/CCAiC0lETWpHLXRoZ3ZNmAEB?oc=5";
    publisher.route(
        "/news.xml",
        HttpResponse::ok(google_news_feed(
            {{"Fähre", old_link}, {"Sturmflut", new_link_1}, {"Hafenfest", new_link_2}, {"Video", video_link}})));
    publisher.route("/alerts.xml", HttpResponse::ok(google_alerts_feed({{"Deichschau", publisher.url("/alarm")}})));

    const FetchResult result = run({publisher.url("/news.xml"), publisher.url("/alerts.xml")});
    // Four links from the news feed and one from the Alerts feed. The video counts as new although
    // its page cannot be read.
    EXPECT_EQ(result.new_count, 5);
    EXPECT_TRUE(result.feed_errors.empty());

    struct Expected {
        std::string link;
        std::string final_url;
        std::string title_words;
    };
    auto records = records_by_url();
    // The Alerts record is stored under Google's redirect link, so the test builds the same link
    // from the publisher's address to find it.
    const std::string alerts_link = google_alerts_link(publisher.url("/alarm"));
    for (const Expected& expected : {Expected{old_link, publisher.url("/alt-neu"), "Fähre nach Tessholm"},
                                     Expected{new_link_1, publisher.url("/neu-1"), "Sturmflut vor Tessholm"},
                                     Expected{new_link_2, publisher.url("/neu-2-ziel"), "Hafenfest auf Tessholm"},
                                     Expected{alerts_link, publisher.url("/alarm"), "Deichschau auf Tessholm"}}) {
        SCOPED_TRACE(expected.link);
        // Has to be an ASSERT: the index operator below would insert an empty record for a missing
        // link, and the checks after it would then report misleading differences.
        ASSERT_TRUE(records.contains(expected.link));
        const ArticleRecord& record = records[expected.link];
        EXPECT_EQ(record.record_id, record_id(expected.link));
        EXPECT_EQ(record.final_url, expected.final_url);
        EXPECT_TRUE(record.content_available);
        EXPECT_EQ(record.error, "");
        EXPECT_TRUE(record.summary.starts_with(expected.title_words)) << record.summary;
    }
    // Where the feed names no source, the publisher's host stands for it.
    EXPECT_EQ(records[alerts_link].source, readable_host_part(publisher.url("/")));
    // The feed's bold markup is still part of the stored title; the store does not strip it.
    EXPECT_EQ(records[alerts_link].title, "<b>Tessholm</b>: Deichschau");
    EXPECT_EQ(records[old_link].source, "Inselbote");

    const ArticleRecord& video = records[video_link];
    EXPECT_FALSE(video.content_available);
    // With nothing resolved, the final address remains the feed's link, and the summary is the
    // preview prefix followed by the feed's text.
    EXPECT_EQ(video.final_url, video_link);
    EXPECT_EQ(video.error, UNRESOLVED + " (unbekanntes Format)");
    EXPECT_EQ(video.summary, std::string(FEED_PREVIEW_PREFIX) + "Video Inselbote");

    // Every publisher page once; two ids signed and decoded, nothing else asked of Google.
    for (const char* path : {"/alt", "/alt-neu", "/neu-1", "/neu-2", "/neu-2-ziel", "/alarm"})
        EXPECT_EQ(publisher.request_count(path), 1u) << path;
    // Five links lead to two lookups: the old id and the Alerts link carry their address, and the
    // video id is given up without asking.
    EXPECT_EQ(google.resolved_count(), 2u);
    for (const HttpRequest& request : google_server.requests())
        EXPECT_TRUE(request.target.starts_with("/articles/") || request.path() == "/_/DotsSplashUi/data/batchexecute")
            << request.target;
    expect_no_cookie_sent();
}

// Goes through five ways in which Google can refuse, each with three new links. The first refusal
// must end the decoding for that run, the other links are stored with a reason that says so, and a
// later run with a working Google must repair all three records.
TEST_F(GoogleLinksRun, a_refusing_google_stops_the_decoding_and_the_next_run_resolves_the_rest) {
    // One id per request and one request at a time make the outcome definite: the first link of
    // the feed meets the refusal and the other two are not tried. With larger batches several
    // links could share the first reason.
    pages.google.ids_per_request = 1;
    pages.google.requests_at_once = 1;
    // first_reason belongs to the link whose lookup was refused, rest_reason to the links left
    // untried after it. Both are appended to UNRESOLVED.
    struct Case {
        const char* name;
        std::function<void()> make_google_refuse;
        std::string first_reason;
        std::string rest_reason;
    };
    const Case cases[] = {
        {"429 for a signature", [&] { google.set_signatures(GoogleNewsSite::Signatures::too_many_requests); },
         " (HTTP 429)", " (in diesem Abruf nicht mehr versucht: HTTP 429)"},
        {"consent wall instead of the article page",
         [&] { google.set_signatures(GoogleNewsSite::Signatures::consent_redirect); },
         " (Weiterleitung zur Google-Zustimmungsseite)",
         " (in diesem Abruf nicht mehr versucht: Weiterleitung zur Google-Zustimmungsseite)"},
        {"page without signature", [&] { google.set_signatures(GoogleNewsSite::Signatures::missing); },
         " (Seite ohne Signatur)", " (in diesem Abruf nicht mehr versucht: Seite ohne Signatur)"},
        {"decoder refuses", [&] { google.set_decoder(GoogleNewsSite::Decoder::refuses); },
         " (Google hat die Auflösung abgelehnt)",
         " (in diesem Abruf nicht mehr versucht: Google hat die Auflösung abgelehnt)"},
        {"decoder answers HTML", [&] { google.set_decoder(GoogleNewsSite::Decoder::html); },
         " (unlesbare Antwort des Decoders)", " (in diesem Abruf nicht mehr versucht: unlesbare Antwort des Decoders)"},
    };
    // Counts on across the cases, so the first uses /artikel-1 to /artikel-3 and the second
    // /artikel-4 to /artikel-6. The store is kept between cases; repeated links would already be
    // known and new_count would not be 3.
    int article_number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> items;
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/artikel-" + std::to_string(++article_number);
            publisher.route(path, HttpResponse::ok(article_page("Neues von Tessholm " + path)));
            items.emplace_back("Meldung " + path, google_news_link(google.add_article(publisher.url(path))));
        }
        publisher.route("/feed.xml", HttpResponse::ok(google_news_feed(items)));
        // Both steps are set to answer normally before the case breaks one of them, so each case
        // sees a single kind of refusal.
        google.set_signatures(GoogleNewsSite::Signatures::served);
        google.set_decoder(GoogleNewsSite::Decoder::answers);
        c.make_google_refuse();

        // The server's count grows over all cases, so the limit below applies to the difference
        // from this point.
        const std::size_t google_requests_before = google_server.request_count();
        FetchResult first = run({publisher.url("/feed.xml")});
        EXPECT_EQ(first.new_count, 3);
        auto records = records_by_url();
        // Items are looked up by their feed link. The first one in feed order carries the refusal
        // itself.
        EXPECT_EQ(records[items[0].second].error, UNRESOLVED + c.first_reason);
        for (int i = 1; i < 3; ++i) {
            const ArticleRecord& record = records[items[i].second];
            EXPECT_EQ(record.error, UNRESOLVED + c.rest_reason);
            EXPECT_FALSE(record.content_available);
            EXPECT_EQ(record.final_url, items[i].second);
        }
        // One refusal is enough: at most the fallback signature page and one POST.
        EXPECT_LE(google_server.request_count() - google_requests_before, 2u);

        // Google works again from here on. The feed is unchanged, so what differs in the second
        // run comes from the retry alone.
        google.set_signatures(GoogleNewsSite::Signatures::served);
        google.set_decoder(GoogleNewsSite::Decoder::answers);
        FetchResult second = run({publisher.url("/feed.xml")});
        // The three links are already stored, so none is new. They are processed again because
        // their pages were not read, and the total stays the same because the records are updated
        // in place.
        EXPECT_EQ(second.new_count, 0);
        EXPECT_EQ(second.processed_count, 3);
        EXPECT_EQ(second.total_count, first.total_count);
        records = records_by_url();
        for (const auto& [title, link] : items) {
            EXPECT_TRUE(records[link].content_available) << link;
            EXPECT_EQ(records[link].error, "") << link;
        }
    }
    expect_no_cookie_sent();
}

TEST_F(GoogleLinksRun, a_consent_wall_never_stands_for_the_article_and_stored_walls_heal) {
    // A publisher that sends its readers to Google's consent wall, and a store
    // of an earlier version that kept the wall as the article.
    publisher.route("/zur-zustimmung", HttpResponse::redirect(302, GOOGLE_CONSENT_PAGE));
    publisher.route("/artikel", HttpResponse::ok(article_page("Neue Fähre für Tessholm")));
    // The old id leads straight to the publisher, so the consent page is met while reading the
    // article and not while decoding the link.
    const std::string walled_link = google_news_link(old_google_news_id(publisher.url("/zur-zustimmung")));
    const std::string healed_link = google_news_link(google.add_article(publisher.url("/artikel")));
    // A stored record that looks like a success: content_available is true and no error is set.
    // What gives it away is the final address on the consent host and the summary taken from the
    // wall. Its record_id is derived from the feed link, so that the run matches it with the
    // feed's item.
    ArticleRecord wall;
    wall.record_id = record_id(healed_link);
    wall.title = "Neue Fähre - Inselbote";
    wall.url = healed_link;
    wall.final_url = "https://consent.google.com/m?continue=" + healed_link;
    wall.source = "Inselbote";
    wall.fetched_at = "2026-01-01T00:00:00+00:00";
    wall.relevance_label = "niedrig";
    wall.categories = {"Sonstiges"};
    wall.source_assessment = "nicht automatisch verifiziert";
    wall.summary = "Bevor Sie zu Google weitergehen Wir verwenden Cookies und Daten";
    wall.key_points = {wall.summary};
    wall.content_available = true;
    // The braces copy the record, so wall stays intact for the comparison of the times at the end.
    save_records(root.path(), {wall});
    publisher.route("/feed.xml",
                    HttpResponse::ok(google_news_feed({{"Zustimmung", walled_link}, {"Neue Fähre", healed_link}})));

    const FetchResult result = run({publisher.url("/feed.xml")});
    // Only the walled link is new. The other one is already stored but is processed again because
    // of its wall, which gives two processed and two in total.
    EXPECT_EQ(result.new_count, 1);
    EXPECT_EQ(result.processed_count, 2);
    EXPECT_EQ(result.total_count, 2);
    auto records = records_by_url();
    const ArticleRecord& walled = records[walled_link];
    EXPECT_FALSE(walled.content_available);
    EXPECT_EQ(walled.error, std::string(PAGE_ERROR_PREFIX) + "Google-Zustimmungsseite statt Artikel");
    // The record keeps the publisher's address, not that of the consent page it redirected to.
    EXPECT_EQ(walled.final_url, publisher.url("/zur-zustimmung"));
    EXPECT_TRUE(walled.summary.starts_with(FEED_PREVIEW_PREFIX));
    const ArticleRecord& healed = records[healed_link];
    EXPECT_TRUE(healed.content_available);
    EXPECT_EQ(healed.final_url, publisher.url("/artikel"));
    EXPECT_TRUE(healed.summary.starts_with("Neue Fähre für Tessholm")) << healed.summary;
    // Compares the times as text, which works because both are written in the same form with the
    // largest unit first. It needs a clock that is later than the stored time.
    EXPECT_EQ(healed.fetched_at > wall.fetched_at, true);
    expect_no_cookie_sent();
}

}  // namespace

// A report that the Google News search and a Google Alert both name is one
// article: its page is read once in a run, both links are stored, and its
// topic holds it once, new only when its first link is.
TEST_F(GoogleLinksRun, one_report_through_google_news_and_an_alert_is_one_article) {
    publisher.route("/faehren", HttpResponse::ok(article_page("Fähren nach Tessholm fallen wegen Sturm aus")));
    publisher.route("/startseite", HttpResponse::ok(article_page("Inselbote Startseite Nachrichten von Tessholm")));
    // Each of the two pages is reached by two links, one from each feed. For /faehren the two
    // titles are nearly the same, for /startseite they have nothing in common. Only the first pair
    // may become one article.
    const std::string news_link = google_news_link(google.add_article(publisher.url("/faehren")));
    const std::string home_link = google_news_link(google.add_article(publisher.url("/startseite")));
    publisher.route("/news.xml",
                    HttpResponse::ok(google_news_feed({{"Fähren nach Tessholm fallen wegen Sturm aus", news_link},
                                                       {"Hafenfest auf Tessholm abgesagt", home_link}})));
    publisher.route("/alerts.xml",
                    HttpResponse::ok(google_alerts_feed({{"Fähren fallen wegen Sturm aus", publisher.url("/faehren")},
                                                         {"Neuer Radweg am Deich", publisher.url("/startseite")}})));
    const std::vector<std::string> both = {publisher.url("/news.xml"), publisher.url("/alerts.xml")};
    // Returns a copy of the topic that holds the id. If none does, the result is an empty group,
    // so the comparisons that follow fail instead of reading something invalid.
    const auto topic_holding = [](const std::vector<TopicGroup>& topics, const std::string& id) {
        for (const TopicGroup& topic : topics) {
            const auto ids = topic_record_ids(topic);
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) return topic;
        }
        return TopicGroup{};
    };
    const std::string news_id = record_id(news_link);
    // Derived from Google's redirect link, not from the publisher's address. That is why one
    // report has two record ids.
    const std::string alert_id = record_id(google_alerts_link(publisher.url("/faehren")));

    FetchRunOutcome together =
        process_feeds_with_topics({.root = root.path(), .feeds = both, .keywords = KEYWORDS, .pages = pages});
    // Counts links, not pages: two feeds with two items each give four new records, although only
    // two pages are read.
    EXPECT_EQ(together.result.new_count, 4);
    EXPECT_EQ(publisher.request_count("/faehren"), 1u);
    EXPECT_EQ(publisher.request_count("/startseite"), 1u);
    TopicGroup topic = topic_holding(together.topics, news_id);
    EXPECT_EQ(topic.article_ids, std::vector<std::string>{news_id});
    // One inner list for each entry of article_ids, with the other records of the same article.
    // Here the news link stands for the article and the alert's record is listed beside it.
    EXPECT_EQ(topic.same_article_ids, std::vector<std::vector<std::string>>{{alert_id}});
    // The topic names the publisher's address once, not the two Google links that lead to it.
    EXPECT_EQ(topic.links, std::vector<std::string>{publisher.url("/faehren")});
    EXPECT_EQ(topic.new_article_count, 1);
    // Two reports whose links end on one page under other titles stay two articles.
    EXPECT_EQ(topic_holding(together.topics, record_id(home_link)).article_ids,
              std::vector<std::string>{record_id(home_link)});

    // The alert's link alone in a later run: stored beside the first, not new.
    std::filesystem::remove_all(root.path() / "data");
    // With the stored data removed, a run over the news feed alone stores its two links. The run
    // after it adds the two Alerts links, hence two new and four in total.
    process_feeds({.root = root.path(), .feeds = {both[0]}, .keywords = KEYWORDS, .pages = pages});
    FetchRunOutcome later =
        process_feeds_with_topics({.root = root.path(), .feeds = both, .keywords = KEYWORDS, .pages = pages});
    EXPECT_EQ(later.result.new_count, 2);
    EXPECT_EQ(later.result.total_count, 4);
    topic = topic_holding(later.topics, alert_id);
    EXPECT_EQ(topic.article_ids, std::vector<std::string>{news_id});
    // The alert's record is new in this run, but the article's first link was stored before, so
    // the topic has nothing new to show.
    EXPECT_EQ(topic.new_article_count, 0);
}

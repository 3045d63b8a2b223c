// Item analysis against real pages on a loopback server: the three outcomes
// (page text useful, page text too short, page not read) and redirects.
#include "tessholm/analysis/item_analysis.h"
#include "loopback_http_server.h"
#include "tessholm/analysis/summarizer.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessholm {
namespace {

using test::HttpResponse;
using test::LoopbackHttpServer;
using List = std::vector<std::string>;

// Runs analyze_item on feed items whose links mostly lead to a loopback server and compares the
// resulting record field by field. A test registers its pages with route() before the call,
// because the link is fetched during it; a path without a route answers 404. A page with enough
// text supplies the summary and key points; otherwise the feed preview does, behind a fixed German
// lead-in. In both cases title, url and record_id stay with the feed item, while final_url and the
// keyword hits can come from the page.
constexpr const char* UNVERIFIED = "Quelle nicht automatisch verifiziert";

// Fills FeedItem by position, so the arguments must stay in the order of its fields. An empty
// source is a case of its own: tests that pass "" expect the record's source to be derived from
// the link's host, if it has one.
FeedItem make_item(std::string title, std::string url, std::string summary, std::string source = "Inselbote") {
    return FeedItem{
        std::move(title),          std::move(url), std::move(summary), std::move(source), "2026-08-20T07:00:00+00:00",
        "https://news.example/rss"};
}

class ItemAnalysisTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so routes, and the stop() in the last test,
    // do not carry over to another test.
    LoopbackHttpServer server;
};

TEST_F(ItemAnalysisTest, UsefulPageGivesExtractiveSummary) {
    const std::string page_title = "Neue Fähre für Utersand";
    const List sentences = {
        "Die Reederei setzt ab Montag eine neue Fähre zwischen Tessholm und Utersand ein.",
        "Das Schiff fährt bei jedem Wetter und bietet Platz für zweihundert Gäste und ihre Fahrräder.",
        "Die Gemeinde erwartet im Sommer deutlich mehr Tagesgäste aus dem ganzen Land.",
    };
    // The script contains "nordsee" so that the keyword Nordsee would match if script text were
    // read. The second and third paragraphs touch without a line break, yet the expected text has
    // a blank between them.
    server.route("/artikel", HttpResponse::ok("<html><head><title>" + page_title + "</title></head><body>\n<p>" +
                                              sentences[0] + "</p>\n<p>" + sentences[1] + "</p><p>" + sentences[2] +
                                              "</p><script>var nordsee = 1;</script></body></html>"));
    const FeedItem item = make_item("Inselverkehr im Wandel", server.url("/artikel"), "<b>Kurz</b> gemeldet");

    // The two timestamps bracket fetched_at. They are compared as strings, so the check holds only
    // while fetched_at has the same sortable format as utc_now().
    const std::string before = utc_now();
    const ArticleRecord record = analyze_item(item, {"Tessholm", "Utersand", "Brunsholt", "Nordsee"});
    const std::string after = utc_now();

    // The page title stays the title: the text is the article's paragraphs.
    const std::string page_text = sentences[0] + " " + sentences[1] + " " + sentences[2];
    // Guards the sample: if someone shortens the sentences below 240 code points, the test stops
    // here instead of failing later for an unclear reason. Code points are counted because an
    // umlaut takes two bytes in UTF-8.
    ASSERT_GE(code_point_count(page_text), 240u);
    EXPECT_TRUE(record.content_available);
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(record.summary, page_text);
    EXPECT_EQ(record.key_points, sentences);
    // "Utersand" stands in the page's title, "Tessholm" only in its text.
    EXPECT_EQ(record.matched_keywords, (List{"Tessholm", "Utersand"}));
    // The same 58 that the tests with a single title hit expect, although a second keyword was
    // found in the text here.
    EXPECT_EQ(record.relevance_score, 58);
    EXPECT_EQ(record.relevance_label, "mittel");
    EXPECT_EQ(record.categories, (List{"Verkehr", "Politik", "Wetter und Unwetter"}));

    EXPECT_EQ(record.record_id, record_id(item.url));
    EXPECT_EQ(record.title, "Inselverkehr im Wandel");
    EXPECT_EQ(record.url, item.url);
    EXPECT_EQ(record.final_url, item.url);
    EXPECT_EQ(record.source, "Inselbote");
    EXPECT_EQ(record.published, "2026-08-20T07:00:00+00:00");
    EXPECT_EQ(record.source_assessment, UNVERIFIED);
    EXPECT_LE(before, record.fetched_at);
    EXPECT_LE(record.fetched_at, after);
}

TEST_F(ItemAnalysisTest, TooShortPageFallsBackToTheWholeFeedPreview) {
    server.route("/zustimmung", HttpResponse::ok("<html><head><title>Utersand: Ihre Zustimmung</title></head>"
                                                 "<body><p>Bitte stimmen Sie der Nutzung zu.</p></body></html>"));
    // The sentence is 50 bytes but 48 code points long, so the loop ends after 30 rounds with 1500
    // bytes or 1440 code points.
    std::string description;
    while (description.size() < 1500) description += "Die Fähre nach Brunsholt fällt wegen Sturm aus. ";
    const FeedItem item = make_item("Fähre fällt aus", server.url("/zustimmung"),
                                    "<p><a href=\"https://news.example/x\">" + description +
                                        "</a>&nbsp;&nbsp;"
                                        "<font color=\"#6f6f6f\">Inselbote</font></p>");

    const ArticleRecord record = analyze_item(item, {"Utersand", "Hallig"});

    // The preview has to arrive uncut and without its markup. The two non-breaking spaces before
    // the source name shrink to one blank.
    const std::string summary =
        "RSS-Vorschau, kein zugänglicher Originaltext: " + clean_text(description) + " Inselbote";
    EXPECT_FALSE(record.content_available);
    // An empty error next to content_available == false marks a page that was read but had too
    // little text; a page that could not be read leaves a message here.
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(record.summary, summary);
    EXPECT_EQ(record.key_points, List{summary});
    // The consent page's title still counts as a title hit; the record keeps the feed's title.
    EXPECT_EQ(record.matched_keywords, List{"Utersand"});
    EXPECT_EQ(record.relevance_score, 58);
    EXPECT_EQ(record.title, "Fähre fällt aus");
    EXPECT_EQ(record.final_url, item.url);
    // Categories come from the titles and the preview: "sturm" and "fähre".
    EXPECT_EQ(record.categories, (List{"Verkehr", "Wetter und Unwetter"}));
}

TEST_F(ItemAnalysisTest, FailedPageLeavesErrorAndUsesFeedData) {
    // No route is registered for this path, so the server answers 404. Description and source are
    // empty to force both fallbacks.
    const FeedItem item = make_item("Tessholm: Sturm erwartet", server.url("/fehlt?id=7"), "", "");

    const ArticleRecord record = analyze_item(item, {"Tessholm", "Hallig"});

    EXPECT_FALSE(record.content_available);
    EXPECT_EQ(record.error, "Artikel konnte nicht vollständig geladen werden: HTTP-Status 404 (Not Found)");
    // Without a feed preview the item's title stands in for it.
    EXPECT_EQ(record.summary, "RSS-Vorschau, kein zugänglicher Originaltext: Tessholm: Sturm erwartet");
    EXPECT_EQ(record.key_points, List{record.summary});
    EXPECT_EQ(record.final_url, item.url);
    // The port is part of the derived source, so it has to be taken from the running server.
    EXPECT_EQ(record.source, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(record.matched_keywords, List{"Tessholm"});
    EXPECT_EQ(record.relevance_score, 58);
    EXPECT_EQ(record.categories, List{"Wetter und Unwetter"});
    EXPECT_EQ(record.record_id, record_id(item.url));
}

TEST_F(ItemAnalysisTest, AFeedPreviewIsStoredBoundedLikeAKeyPoint) {
    // At 22 bytes a sentence this stops after 4546 rounds with 100,012 bytes, far beyond what a
    // record may keep.
    std::string description;
    while (description.size() < 100'000) description += "Sturm über Tessholm. ";
    const FeedItem item = make_item("Sturm", server.url("/fehlt"), description, "");

    const ArticleRecord record = analyze_item(item, {"Tessholm"});

    const std::string whole = "RSS-Vorschau, kein zugänglicher Originaltext: " + clean_text(description);
    // The expected value comes from bounded_key_point itself, so the preview must be cut by the
    // same rule as a key point, with the lead-in counted in the length.
    EXPECT_EQ(record.summary, bounded_key_point(whole));
    EXPECT_LE(code_point_count(record.summary), MAX_KEY_POINT_LENGTH);
    // Four dots: the sentence's own full stop and the three that mark the cut.
    EXPECT_TRUE(record.summary.ends_with("Tessholm...."));  // cut at a blank
    EXPECT_EQ(record.key_points, List{record.summary});
}

TEST_F(ItemAnalysisTest, RedirectedPageKeepsTheFeedLinkAsIdentity) {
    server.route("/alt", HttpResponse::redirect(301, "/neu"));
    server.route("/neu", HttpResponse::ok("<title>Hallig-Tag</title><p>Kurz.</p>"));
    // "Hallig" is missing from the feed title and the preview, so a hit can only come from the
    // page behind the redirect.
    const FeedItem item = make_item("Fest", server.url("/alt"), "Vorschau", "");

    const ArticleRecord record = analyze_item(item, {"Hallig"});

    EXPECT_EQ(record.final_url, server.url("/neu"));
    EXPECT_EQ(record.url, item.url);
    EXPECT_EQ(record.record_id, record_id(item.url));
    EXPECT_EQ(record.source, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(record.relevance_score, 58);  // "Hallig" in the redirect target's title
}

TEST_F(ItemAnalysisTest, NoFailureOfThePageEscapes) {
    // The address is taken while the server runs; after stop() nothing listens there and the
    // connection fails. The table below still calls port() afterwards and relies on it returning
    // the old number.
    const std::string refused = server.url("/weg");
    server.stop();
    const struct {
        std::string url;
        std::string source;
    } cases[] = {
        {"ftp://files.example/a.txt", "files.example"},
        {"http://[::1/artikel", ""},  // unreadable host: no source, no rating
        {"/nur/ein/pfad", ""},
        {refused, "127.0.0.1:" + std::to_string(server.port())},
    };
    // The cases fail at different stages: unsupported scheme, unreadable host, no host, no
    // connection. All of them must end in an ordinary record that holds the feed's data.
    for (const auto& c : cases) {
        ArticleRecord record;
        ASSERT_NO_THROW(record = analyze_item(make_item("Tessholm", c.url, "Vorschau", ""), {"Tessholm"})) << c.url;
        EXPECT_TRUE(record.error.starts_with("Artikel konnte nicht vollständig geladen werden: ")) << c.url;
        // A longer text than the bare prefix proves that a reason follows it, without tying the
        // test to wording that may differ by platform.
        EXPECT_GT(record.error.size(), std::string("Artikel konnte nicht vollständig geladen werden: ").size());
        EXPECT_EQ(record.summary, "RSS-Vorschau, kein zugänglicher Originaltext: Vorschau") << c.url;
        EXPECT_EQ(record.final_url, c.url);
        EXPECT_EQ(record.source, c.source) << c.url;
        EXPECT_EQ(record.source_assessment, UNVERIFIED) << c.url;
    }
}

}  // namespace
}  // namespace tessholm

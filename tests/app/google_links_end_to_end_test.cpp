// "--fetch" over Google News and Google Alerts feeds as a user in the EU meets
// them: the real executable, Google News (consent redirects, signature pages,
// decoder) and the publishers on loopback servers.
#include "google_news_site.h"
#include "loopback_http_server.h"
#include "program_runner.h"
#include "temp_folder.h"
#include "tessholm/net/web_address.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"

#include <gtest/gtest.h>

using namespace tessholm;
using namespace tessholm::test;
namespace fs = std::filesystem;

namespace {

// Runs the installed program twice on one folder, so the second run starts from the articles the
// first one stored. One loopback server plays the publisher and also serves both feeds, the other
// plays Google with a decoder that is switched from refusing to answering between the runs. The
// stored records, looked up by feed link, show what each run achieved, and the request counts add
// up over both. The lookup returns a reference into the given vector and throws when no entry has
// that link.
const ArticleRecord& record_of(const std::vector<ArticleRecord>& records, const std::string& url) {
    for (const ArticleRecord& record : records)
        if (record.url == url) return record;
    throw std::runtime_error("kein Eintrag für " + url);
}

}  // namespace

TEST(GoogleLinksEndToEnd, articles_come_from_the_publishers_and_unresolved_ones_come_back) {
    TempFolder folder;
    const fs::path executable = install_program(folder.path());
    LoopbackHttpServer publisher, google_server;
    GoogleNewsSite google(google_server);
    publisher.route("/alt", HttpResponse::ok(article_page("Fähre nach Tessholm fährt wieder")));
    publisher.route("/neu", HttpResponse::redirect(301, "/neu-ziel"));
    publisher.route("/neu-ziel", HttpResponse::ok(article_page("Sturmflut vor Tessholm")));
    publisher.route("/alarm", HttpResponse::ok(article_page("Deichschau auf Tessholm")));
    const std::string old_link = google_news_link(old_google_news_id(publisher.url("/alt")));
    // The site is given the address before the redirect, so a resolved link still has to be
    // followed from /neu to /neu-ziel.
    const std::string new_link = google_news_link(google.add_article(publisher.url("/neu")));
    const std::string alerts_link = google_alerts_link(publisher.url("/alarm"));
    publisher.route("/news.xml", HttpResponse::ok(google_news_feed({{"Fähre", old_link}, {"Sturmflut", new_link}})));
    // The feed builder gets the bare publisher address, yet the entry is looked up under
    // alerts_link below, so both helpers must wrap an address in the same way.
    publisher.route("/alerts.xml", HttpResponse::ok(google_alerts_feed({{"Deichschau", publisher.url("/alarm")}})));
    Json config = Json::object();
    config["feed_urls"] = {publisher.url("/news.xml"), publisher.url("/alerts.xml")};
    config[config::GOOGLE_NEWS_SERVICE] = google.service_url();
    write_file(folder / "config.json", serialize_json(config));

    // Google refuses to decode: the newer id stays unresolved, the rest is read offline.
    google.set_decoder(GoogleNewsSite::Decoder::refuses);
    ProgramOutput first = run_program(executable, {"--fetch"});
    ASSERT_EQ(first.exit_status, 0) << first.error_output;
    // The unresolved article counts as new too: two from the news feed and one from the alerts
    // feed make 3.
    EXPECT_TRUE(first.standard_output.starts_with("Neue Artikel: 3; insgesamt: 3\n")) << first.standard_output;
    std::vector<ArticleRecord> records = load_records(folder.path());
    // Refers into records, so it must not be used once records is loaded again after the second
    // run.
    const ArticleRecord& unresolved = record_of(records, new_link);
    EXPECT_FALSE(unresolved.content_available);
    EXPECT_EQ(unresolved.final_url, new_link);
    EXPECT_EQ(unresolved.error,
              "Artikel konnte nicht vollständig geladen werden: Google-News-Link nicht auflösbar "
              "(Google hat die Auflösung abgelehnt)");
    EXPECT_EQ(record_of(records, old_link).final_url, publisher.url("/alt"));
    EXPECT_EQ(record_of(records, alerts_link).final_url, publisher.url("/alarm"));
    EXPECT_EQ(record_of(records, alerts_link).source, readable_host_part(publisher.url("/")));
    // Without the decoder's answer the program cannot know this address, so no request may reach
    // it.
    EXPECT_EQ(publisher.request_count("/neu"), 0u);

    // The next run resolves it; the known articles are not read again.
    google.set_decoder(GoogleNewsSite::Decoder::answers);
    ProgramOutput second = run_program(executable, {"--fetch"});
    ASSERT_EQ(second.exit_status, 0) << second.error_output;
    // Completing a stored entry does not make it new, hence 0 new and still 3 in total.
    EXPECT_TRUE(second.standard_output.starts_with("Neue Artikel: 0; insgesamt: 3\n")) << second.standard_output;
    records = load_records(folder.path());
    const ArticleRecord& resolved = record_of(records, new_link);
    EXPECT_TRUE(resolved.content_available);
    EXPECT_EQ(resolved.error, "");
    EXPECT_EQ(resolved.final_url, publisher.url("/neu-ziel"));
    // The id comes from the feed link, not from the final address, so it holds when the article is
    // resolved later.
    EXPECT_EQ(resolved.record_id, record_id(new_link));
    // Counted over both runs: /alt and /alarm were read in the first, /neu and /neu-ziel in the
    // second.
    for (const char* path : {"/alt", "/neu", "/neu-ziel", "/alarm"})
        EXPECT_EQ(publisher.request_count(path), 1u) << path;

    // The reports lead to the publishers, never to Google.
    const std::string report = read_file(folder / "report.html");
    // /neu is left out because the report links the address after redirects.
    for (const char* path : {"/alt", "/neu-ziel", "/alarm"})
        EXPECT_NE(report.find(publisher.url(path)), std::string::npos) << path;
    EXPECT_EQ(report.find("consent.google.com"), std::string::npos);
    for (const LoopbackHttpServer* server : {&publisher, &google_server})
        for (const HttpRequest& request : server->requests()) EXPECT_FALSE(request.header("Cookie")) << request.target;
}

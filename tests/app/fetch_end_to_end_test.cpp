// "--fetch" as a user runs it: the real executable in a program folder of its
// own, reading our sample feeds and pages from a loopback server.
#include "loopback_http_server.h"
#include "program_runner.h"
#include "sample_site.h"
#include "temp_folder.h"
#include "tessholm/net/web_address.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/text/text.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <cstring>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace tessholm;
using namespace tessholm::test;
namespace fs = std::filesystem;

namespace {

// Splits at line feeds. A final line feed adds no empty line, but an empty line in between is
// kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // When the text ends with a line feed, start equals its size here and nothing is left to add.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Goes through the JSON writer rather than joining strings, so any address is quoted and escaped
// correctly.
std::string config_with_feeds(const std::vector<std::string>& feeds) {
    Json config = Json::object();
    config["feed_urls"] = feeds;
    return serialize_json(config);
}

// Finds a record by the link the feed gave, not by the address a redirect led to. The pointer
// points into the vector passed in, so callers keep that vector in a variable for as long as they
// use the record; nullptr means there is none.
const ArticleRecord* find_record(const std::vector<ArticleRecord>& records, const std::string& url) {
    for (const auto& record : records)
        if (record.url == url) return &record;
    return nullptr;
}

// Counts every request outside /feeds/, which includes redirecting addresses such as
// /weiter/inselmuseum.
std::size_t article_requests(const LoopbackHttpServer& server) {
    std::size_t count = 0;
    for (const auto& request : server.requests())
        if (!request.path().starts_with("/feeds/")) ++count;
    return count;
}

// A record as an earlier run stored it.
ArticleRecord stored_record(int number) {
    // The number goes into address and title, so records with different numbers are different
    // articles. The address is not on the loopback server; the tests only need the record to be
    // stored already.
    ArticleRecord record;
    record.url = "https://inselbote.example/artikel-" + std::to_string(number);
    // Computed by the program's own function, so that the id fits the address just as in a store
    // the program wrote.
    record.record_id = record_id(record.url);
    record.title = "Meldung " + std::to_string(number) + " aus Tessholm";
    record.final_url = record.url;
    record.source = "Inselbote";
    record.published = "2026-12-01T08:00:00+00:00";
    record.fetched_at = "2026-12-01T09:00:00+00:00";
    record.relevance_score = 40;
    record.relevance_label = "mittel";
    record.source_assessment = "Quelle nicht automatisch verifiziert";
    record.summary = "Eine Meldung.";
    record.content_available = true;
    return record;
}

// The files in data/ that keep an old store.
std::vector<fs::path> kept_stores(const fs::path& folder) {
    // The rest of the name varies, so tests take it from the path found here. data/ must exist,
    // because directory_iterator throws otherwise.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        if (entry.path().filename().string().starts_with("articles.json.unbrauchbar-")) copies.push_back(entry.path());
    return copies;
}

// Googletest builds a new fixture for each test, so every test starts with an empty program folder
// and a server that has counted no requests. The executable is installed into the folder, which is
// why the folder is declared first.
struct EndToEnd : ::testing::Test {
    TempFolder folder;
    fs::path executable = install_program(folder.path());
    LoopbackHttpServer server;

    void SetUp() override {
        // The whole sample site is set up first, and the slow variant of one of its pages is
        // routed afterwards, so that it takes the place of the plain one.
        serve_sample_site(server);
        // A slow page that still arrives within the time limit.
        server.route("/artikel/wattwanderung.html", [this](const HttpRequest&) {
            auto response = HttpResponse::ok(read_file(sample_site_folder() / "artikel" / "wattwanderung.html"));
            response.pauses = {{0, std::chrono::milliseconds(800)}};
            return response;
        });
    }
};

}  // namespace

TEST_F(EndToEnd, FetchReadsAllFeedFormatsStoresRecordsAndWritesReports) {
    // Three entries join the sample feeds: one that is no well-formed XML, one that is blank and
    // one the server does not have. None of them may keep the good feeds from being read.
    auto feeds = sample_feed_urls(server);
    feeds.push_back(server.url("/feeds/kaputt.xml"));
    feeds.push_back("  ");
    feeds.push_back(server.url("/feeds/fehlt.xml"));
    write_file(folder / "config.json", config_with_feeds(feeds));

    auto output = run_program(executable, {"--fetch"});
    ASSERT_EQ(output.exit_status, 0) << output.error_output;
    auto lines = lines_of(output.standard_output);
    // The count, the report's path and one line for each of the two failed feeds. The blank entry
    // is skipped without a word; otherwise there would be five lines.
    ASSERT_EQ(lines.size(), 4u) << output.standard_output;
    EXPECT_EQ(lines[0], "Neue Artikel: 9; insgesamt: 9");
    EXPECT_EQ(lines[1], "Bericht: " + (folder / "report.html").string());
    EXPECT_TRUE(lines[2].starts_with("Feed-Fehler: " + server.url("/feeds/kaputt.xml") + ": ")) << lines[2];
    // Only the mention of a line is checked, since the rest of the message depends on the XML
    // parser.
    EXPECT_NE(lines[2].find("Zeile"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "Feed-Fehler: " + server.url("/feeds/fehlt.xml") + ": HTTP-Status 404 (Not Found)");

    auto records = load_records(folder.path());
    ASSERT_EQ(records.size(), 9u);
    // The store is ordered with the latest fetch first. Equal times are fine, because several
    // articles can be fetched within the same second.
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_GE(records[i - 1].fetched_at, records[i].fetched_at);

    const auto* ferry = find_record(records, server.url("/artikel/neue-faehre.html"));
    ASSERT_NE(ferry, nullptr);
    EXPECT_EQ(ferry->title, "Neue Fähre für Tessholm startet im Frühjahr - Inselbote");
    EXPECT_EQ(ferry->source, "Inselbote");
    EXPECT_EQ(ferry->published, "2026-12-14T07:30:00+00:00");
    EXPECT_TRUE(ferry->content_available);
    EXPECT_EQ(ferry->error, "");
    EXPECT_EQ(ferry->relevance_label, "mittel");  // one keyword, in the title

    // A page without enough usable content does not cost the article its record; only the flag
    // tells the difference.
    const auto* short_page = find_record(records, server.url("/artikel/kurtaxe.html"));
    ASSERT_NE(short_page, nullptr);
    EXPECT_FALSE(short_page->content_available);

    // A page that fails to load is still one of the nine records. It carries the reason in error,
    // and final_url falls back to the feed's link because no other address was reached.
    const auto* missing = find_record(records, server.url("/artikel/hafenplan.html"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->error, "Artikel konnte nicht vollständig geladen werden: HTTP-Status 404 (Not Found)");
    EXPECT_EQ(missing->final_url, missing->url);

    // The record stays filed under the link from the feed, which is how a later run recognises it;
    // only final_url follows the redirect.
    const auto* redirected = find_record(records, server.url("/weiter/inselmuseum"));
    ASSERT_NE(redirected, nullptr);
    EXPECT_EQ(redirected->final_url, server.url("/artikel/inselmuseum.html"));
    EXPECT_TRUE(redirected->content_available);

    const auto* atom = find_record(records, server.url("/artikel/faehre-starttermin.html"));
    // The offset +01:00 stays as the Atom feed wrote it, while the ferry article's time above ends
    // in +00:00.
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->published, "2026-12-14T09:15:00+01:00");  // only mail-style dates are converted
    const auto* rdf = find_record(records, server.url("/artikel/deich.html"));
    ASSERT_NE(rdf, nullptr);
    EXPECT_EQ(rdf->title, "Hallig Lüttwarf bekommt einen höheren Deich");
    EXPECT_EQ(rdf->source, "Hallig-Kurier");

    std::string html = read_file(folder / "report.html");
    EXPECT_NE(html.find("Neue Fähre für Tessholm startet im Frühjahr"), std::string::npos);
    // The report names the feeds that failed, not only the articles.
    EXPECT_NE(html.find("kaputt.xml"), std::string::npos);
    EXPECT_FALSE(read_file(folder / "report.txt").empty());
    EXPECT_TRUE(fs::exists(folder / "assets" / "tessholm_alert_logo.svg"));
    // A file of this name would mean that a good configuration had been set aside.
    EXPECT_FALSE(fs::exists(folder / "config.json.unbrauchbar"));

    // The next run fetches the feeds again but no known article page.
    auto pages_before = article_requests(server);
    // Known means stored, not loaded well: the page that answered 404 and the one without usable
    // content are not requested again either, or the number of page requests would rise.
    auto second = run_program(executable, {"--fetch"});
    ASSERT_EQ(second.exit_status, 0) << second.error_output;
    EXPECT_EQ(lines_of(second.standard_output).at(0), "Neue Artikel: 0; insgesamt: 9");
    EXPECT_EQ(article_requests(server), pages_before);
}

TEST_F(EndToEnd, OnlyTheNewTopicIsMarkedNewInTheNextRun) {
    // The first run stores the two articles of this feed, which are the old ones when the second
    // run adds its own.
    write_file(folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));
    ASSERT_EQ(run_program(executable, {"--fetch"}).exit_status, 0);
    std::string first_text = read_file(folder / "report.txt");

    // Routed only after the first run, so its article cannot be in the store yet.
    server.route("/feeds/extra.xml",
                 HttpResponse::ok("<rss version=\"2.0\"><channel><title>Extra</title><item><title>Orkan legt "
                                  "Inselbahn auf Tessholm lahm</title><link>" +
                                  server.url("/artikel/orkan.html") + "</link></item></channel></rss>"));
    write_file(folder / "config.json",
               config_with_feeds({server.url("/feeds/hallig.rdf"), server.url("/feeds/extra.xml")}));
    auto output = run_program(executable, {"--fetch"});
    ASSERT_EQ(output.exit_status, 0);
    // Two stored articles plus the one from the extra feed make three; the two old ones are read
    // from their feed again but not counted as new.
    EXPECT_EQ(lines_of(output.standard_output).at(0), "Neue Artikel: 1; insgesamt: 3");
    std::string text = read_file(folder / "report.txt");
    std::string html = read_file(folder / "report.html");
    // The text report has to be written anew, not left over from the first run.
    EXPECT_NE(text, first_text);
    EXPECT_NE(html.find("Orkan legt Inselbahn auf Tessholm lahm"), std::string::npos);
}

// The test counts on the default feed failing in the test environment: the third line must be its
// feed error. The run still succeeds, because a feed that cannot be read is reported and does not
// end the program.
TEST_F(EndToEnd, WithoutConfigurationTheDefaultFeedIsTriedAndNoConfigurationWritten) {
    auto output = run_program(executable, {"--fetch"});
    ASSERT_EQ(output.exit_status, 0) << output.error_output;
    auto lines = lines_of(output.standard_output);
    ASSERT_EQ(lines.size(), 3u) << output.standard_output;
    EXPECT_EQ(lines[0], "Neue Artikel: 0; insgesamt: 0");
    EXPECT_TRUE(lines[2].starts_with("Feed-Fehler: " + std::string(DEFAULT_FEED_URL) + ": ")) << lines[2];
    // The store is written even when there is nothing to store, as an empty list.
    EXPECT_EQ(read_file(folder / "data" / "articles.json"), "[]");
    EXPECT_TRUE(fs::exists(folder / "report.html"));
    EXPECT_TRUE(fs::exists(folder / "report.txt"));
    EXPECT_TRUE(fs::exists(folder / "assets" / "tessholm_alert_logo.svg"));
    // The built-in default is used without being saved, so a missing configuration stays missing.
    EXPECT_FALSE(fs::exists(folder / "config.json"));
}

// A list of blank entries is not the same as an empty list: "feed_urls": [] ends with status 2
// before anything is written, whereas blanks are skipped and the run goes through to store and
// reports.
TEST_F(EndToEnd, BlankFeedEntriesOnlyStillRewriteStoreAndReports) {
    write_file(folder / "config.json", "{\"feed_urls\": [\"  \", \"\"]}");
    auto output = run_program(executable, {"--fetch"});
    EXPECT_EQ(output.exit_status, 0);
    // Comparing the whole output shows that no feed error is printed for the blanks.
    EXPECT_EQ(
        lines_of(output.standard_output),
        (std::vector<std::string>{"Neue Artikel: 0; insgesamt: 0", "Bericht: " + (folder / "report.html").string()}));
    EXPECT_TRUE(fs::exists(folder / "data" / "articles.json"));
}

// Nothing is expected to listen on port 1, so both connections fail. Even with no feed readable
// the status is 0, and the errors follow the order of the configuration.
TEST_F(EndToEnd, TwoUnreachableFeedsArePrintedInOrder) {
    write_file(folder / "config.json", config_with_feeds({"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"}));
    auto output = run_program(executable, {"--fetch"});
    EXPECT_EQ(output.exit_status, 0);
    auto lines = lines_of(output.standard_output);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("Feed-Fehler: http://127.0.0.1:1/a: "));
    EXPECT_TRUE(lines[3].starts_with("Feed-Fehler: http://127.0.0.1:1/b: "));
}

// Store and reports change together: when a report cannot be replaced, the
// store keeps what it had, so that both still describe the same records.
TEST_F(EndToEnd, AReportThatCannotBeWrittenEndsWithStatusOneAndTheStoreUnchanged) {
    write_file(folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));
    // A folder in the report's place, with an entry inside so that it is not empty, cannot be
    // replaced by a file, which makes writing the report fail reliably.
    fs::create_directories(folder / "report.html" / "im-weg");
    auto output = run_program(executable, {"--fetch"});
    EXPECT_EQ(output.exit_status, 1);
    EXPECT_NE(output.error_output.find("report.html"), std::string::npos) << output.error_output;
    // The feed itself was readable, so its two articles would be here if the store had been saved
    // regardless of the report.
    EXPECT_EQ(load_records(folder.path()).size(), 0u);
    // The text report must not appear alone either, since it would describe records the store does
    // not have.
    EXPECT_FALSE(fs::exists(folder / "report.txt"));
}

TEST_F(EndToEnd, TwoRunsAtOnceKeepEachOthersRecords) {
    // Each run reads a different feed; the pages are slow, so the runs overlap.
    server.set_fallback([](const HttpRequest&) {
        // The article pages of both feeds have no route of their own, so this answer serves them
        // all, each with a delay of 300 milliseconds.
        auto response = HttpResponse::ok("<p>kurz</p>");
        response.pauses = {{0, std::chrono::milliseconds(300)}};
        return response;
    });
    std::string feed_a = "<rss><channel><item><title>A1</title><link>" + server.url("/a1") +
                         "</link></item><item><title>A2</title><link>" + server.url("/a2") +
                         "</link></item></channel></rss>";
    std::string feed_b = "<rss><channel><item><title>B1</title><link>" + server.url("/b1") +
                         "</link></item><item><title>B2</title><link>" + server.url("/b2") +
                         "</link></item></channel></rss>";
    server.route("/a.xml", HttpResponse::ok(feed_a));
    server.route("/b.xml", HttpResponse::ok(feed_b));
    // The second run starts once the first has read its configuration and holds the store.
    write_file(folder / "config.json", config_with_feeds({server.url("/a.xml")}));
    ProgramOutput first_output, second_output;
    // run_program returns only when the program has ended, so each run needs a thread of its own
    // to overlap with the other.
    std::thread first([&] { first_output = run_program(executable, {"--fetch"}); });
    while (server.request_count("/a.xml") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both runs share this file. A request for /a.xml proves that the first run is done with it,
    // so it can now be changed for the second.
    write_file(folder / "config.json", config_with_feeds({server.url("/b.xml")}));
    std::thread second([&] { second_output = run_program(executable, {"--fetch"}); });
    // The outputs are written by the threads and may be read only after both have been joined.
    first.join();
    second.join();
    EXPECT_EQ(first_output.exit_status, 0);
    EXPECT_EQ(second_output.exit_status, 0);
    // Two articles from each feed. Had the second run loaded the store before the first one saved
    // it, its own save would have dropped A1 and A2 and left two.
    EXPECT_EQ(load_records(folder.path()).size(), 4u);
}

// Records that carry members this program does not know are read and written
// back with them; nothing is kept aside and nothing is said.
TEST_F(EndToEnd, RecordsWithExtraMembersAreKeptWithThem) {
    Json store = Json::array();
    for (int number = 1; number <= 3; ++number) {
        // The extra member is added to the JSON, because ArticleRecord has no field for it.
        Json record = record_to_json(stored_record(number));
        record["notiz"] = "eigene Notiz " + std::to_string(number);
        store.push_back(record);
    }
    write_file(folder / "data" / "articles.json", serialize_json(store));
    // With only a blank feed the run fetches nothing, so whatever changes in the store comes from
    // reading and writing it back.
    write_file(folder / "config.json", "{\"feed_urls\": [\" \"]}");

    auto output = run_program(executable, {"--fetch"});
    ASSERT_EQ(output.exit_status, 0) << output.error_output;
    EXPECT_EQ(
        lines_of(output.standard_output),
        (std::vector<std::string>{"Neue Artikel: 0; insgesamt: 3", "Bericht: " + (folder / "report.html").string()}));
    EXPECT_TRUE(kept_stores(folder.path()).empty());
    auto saved = parse_json(read_file(folder / "data" / "articles.json"));
    // Checked with ASSERT because the loop below dereferences the result.
    ASSERT_TRUE(saved && saved->size() == 3u);
    // The default "" makes a lost member fail the check instead of throwing.
    for (const Json& record : *saved) EXPECT_TRUE(record.value("notiz", "").starts_with("eigene Notiz ")) << record;
}

// Two stored records, one of them odd in one way, and a feed with two new
// articles: whatever loads is kept, and a store that lost an entry in
// reading is kept as it was and named on the last line.
TEST_F(EndToEnd, AnOddStoreEntryIsReadOrKeptAsideAndNamed) {
    // change alters the JSON of the second stored record in place; loads says whether the program
    // must still accept that entry afterwards.
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool loads;
    };
    // An unknown member is allowed, and 20.0 passes as a whole number. A null where a text belongs
    // and a missing member make the entry unusable.
    const Case cases[] = {
        {"extra member", [](Json& r) { r["gelesen"] = true; }, true},
        {"whole number as 20.0", [](Json& r) { r["relevance_score"] = 20.0; }, true},
        {"null summary", [](Json& r) { r["summary"] = nullptr; }, false},
        {"missing member", [](Json& r) { r.erase("error"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new folder: in a shared one the feed's two articles would already be
        // stored after the first case and no longer count as new.
        TempFolder program_folder;
        const fs::path program = install_program(program_folder.path());
        Json odd = record_to_json(stored_record(2));
        c.change(odd);
        // The text is kept so that the copy set aside can be compared with it byte for byte.
        const std::string original = serialize_json(Json::array({record_to_json(stored_record(1)), odd}));
        write_file(program_folder / "data" / "articles.json", original);
        write_file(program_folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));

        auto output = run_program(program, {"--fetch"});
        ASSERT_EQ(output.exit_status, 0) << output.error_output;
        auto lines = lines_of(output.standard_output);
        auto copies = kept_stores(program_folder.path());
        // Two stored plus two new articles give 4 when the odd entry loads and 3 when it is
        // dropped. Only the second case leaves a copy and a third line of output.
        if (c.loads) {
            EXPECT_EQ(lines.at(0), "Neue Artikel: 2; insgesamt: 4");
            EXPECT_EQ(lines.size(), 2u) << output.standard_output;
            EXPECT_TRUE(copies.empty());
            const auto records = load_records(program_folder.path());
            const auto* kept = find_record(records, stored_record(2).url);
            ASSERT_NE(kept, nullptr);
            // The same number of members shows that nothing was lost on the way through the store:
            // the record with "gelesen" still has one more than the others.
            EXPECT_EQ(record_to_json(*kept).size(), odd.size());
        } else {
            EXPECT_EQ(lines.at(0), "Neue Artikel: 2; insgesamt: 3");
            ASSERT_EQ(copies.size(), 1u);
            // The copy is the old file as it was, including the entry that could not be read, so
            // nothing is lost for the user.
            EXPECT_EQ(read_file(copies[0]), original);
            ASSERT_EQ(lines.size(), 3u) << output.standard_output;
            EXPECT_EQ(lines[2], "1 Eintrag des Artikelspeichers war unbrauchbar; die alte Datei liegt als " +
                                    copies[0].filename().string() + " bereit.");
        }
    }
}

TEST_F(EndToEnd, AStoreThatIsNoJsonIsKeptAsideAndNamed) {
    struct Case {
        std::string store;
        std::string problem;
    };
    const Case cases[] = {
        {"[\n  {\"record_id\": \"abgebrochen", "kein gültiges JSON in Zeile 2"},
        // What Notepad saves for an emptied file in UTF-8.
        {"\xEF\xBB\xBF", "die Datei ist leer"},
    };
    write_file(folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        // The cases share one program folder. Removing data/ takes away the articles and the kept
        // copy of the case before, so that exactly one copy is found and both articles are new
        // again.
        fs::remove_all(folder / "data");
        write_file(folder / "data" / "articles.json", c.store);
        auto output = run_program(executable, {"--fetch"});
        ASSERT_EQ(output.exit_status, 0) << output.error_output;
        auto lines = lines_of(output.standard_output);
        auto copies = kept_stores(folder.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(read_file(copies[0]), c.store);
        // Here no old record could be read, so the total is just the two new articles. The notice
        // gives the problem instead of a number of entries and again comes last.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "Neue Artikel: 2; insgesamt: 2", "Bericht: " + (folder / "report.html").string(),
                             "Der Artikelspeicher war unbrauchbar (" + c.problem + "); die alte Datei liegt als " +
                                 copies[0].filename().string() + " bereit."}));
    }
}

// An unusable config.json is not guessed around: no feed is read, nothing is
// written, the file stays as it is.
TEST_F(EndToEnd, AnUnusableConfigurationEndsWithStatusTwoAndStaysUnchanged) {
    // The address is a working feed, so a program that took it from a faulty configuration would
    // reach the server, and the request count at the end would show it.
    const std::string feed = server.url("/feeds/hallig.rdf");
    struct Case {
        std::string content;
        std::string problem;
    };
    const Case cases[] = {
        {"{\n  \"feed_urls\": [\n    \"" + feed + "\"\n  ]", "kein gültiges JSON in Zeile 4"},
        {"[\"" + feed + "\"]", "kein JSON-Objekt"},
        {"{\"feed_urls\": \"" + feed + "\"}", "feed_urls ist keine Liste von Texten"},
        {"{\"feed_urls\": [\"" + feed + "\"], \"keywords\": \"Tessholm\"}", "keywords ist keine Liste von Texten"},
        {"", "die Datei ist leer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // All cases can share the folder because a refused run writes nothing; anything one of
        // them left behind would make the checks below fail.
        write_file(folder / "config.json", c.content);
        auto output = run_program(executable, {"--fetch"});
        EXPECT_EQ(output.exit_status, 2);
        EXPECT_EQ(output.standard_output,
                  "config.json ist unbrauchbar (" + c.problem + "); die Datei bleibt unverändert.\n");
        EXPECT_EQ(read_file(folder / "config.json"), c.content);
        // Not even the folder for the store is created, so the configuration is checked before the
        // store is touched.
        EXPECT_FALSE(fs::exists(folder / "data"));
        EXPECT_FALSE(fs::exists(folder / "report.html"));
    }
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(EndToEnd, ARunThatFindsTheFolderTakenSaysAtOnceThatItWaits) {
    write_file(folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));
    // Another run holds the folder until the program says that it waits: a
    // program that only said so later (or never) would wait out the test's limit.
    std::mutex mutex;
    // Held through a unique_ptr so that the callback can release the lock while the program is
    // still running.
    auto other_run = std::make_unique<FolderLock>(folder_lock_path(folder.path()));
    auto output = run_program(executable, {"--fetch"}, 30, [&](const std::string& standard_output) {
        std::lock_guard lock(mutex);
        // The program has to pass this line on while it waits. If it stayed in an output buffer,
        // the lock would never be released here. Further output calls this again, and resetting an
        // empty pointer does nothing.
        if (standard_output.find("Ein anderer Abruf läuft gerade; warte …\n") != std::string::npos) other_run.reset();
    });

    ASSERT_EQ(output.exit_status, 0) << output.error_output;
    // Shows that the run got the folder because the callback saw the message and let go, not
    // because the lock was ignored.
    EXPECT_EQ(other_run, nullptr);
    auto lines = lines_of(output.standard_output);
    // After the notice come the same two lines as in a run that did not have to wait.
    ASSERT_EQ(lines.size(), 3u) << output.standard_output;
    EXPECT_EQ(lines[0], "Ein anderer Abruf läuft gerade; warte …");
    EXPECT_EQ(lines[1], "Neue Artikel: 2; insgesamt: 2");
}

// Ctrl+C, SIGTERM (a service manager, a logout) or SIGHUP (a closed terminal)
// while a page hangs: the run saves what it has analysed, writes both reports
// and exits with 130; the pages not reached are new in the next run.
TEST_F(EndToEnd, AStopSignalSavesWhatTheRunHasAndExitsWith130) {
#ifdef _WIN32
    GTEST_SKIP() << "a console's Ctrl+C cannot be sent to a program without a console here";
#else
    // These three are shared with the route's handler, which the server runs while the test itself
    // is inside run_program, so they are atomic.
    std::atomic<long> program = 0;
    std::atomic<int> stop_signal = 0;
    std::atomic<int> hanging_requests = 0;
    server.route("/artikel/haengt.html", [&](const HttpRequest&) {
        auto response = HttpResponse::ok("<html><body><p>Tessholm</p></body></html>");
        // The counter is back at zero for each signal, so the first run of each case hangs and the
        // run after it gets the page at once.
        if (hanging_requests++ == 0) {  // the first run: the signal comes while the server hangs
            // Twice the 60 seconds given to run_program below, so a program that ignored the
            // signal could not pass by simply waiting for the page.
            response.pauses = {{0, std::chrono::seconds(120)}};
            // Sent from the handler, so the program is certain to be waiting for this very page
            // when the signal arrives.
            kill(static_cast<pid_t>(program.load()), stop_signal.load());
        }
        return response;
    });
    server.route("/feeds/haengt.xml",
                 HttpResponse::ok("<rss><channel><item><title>Hängt</title><link>" +
                                      server.url("/artikel/haengt.html") + "</link></item></channel></rss>",
                                  "application/rss+xml"));
    std::vector<std::string> feeds = sample_feed_urls(server);
    // Last in the list, so that the sample feeds' nine articles are done before the run gets
    // stuck.
    feeds.push_back(server.url("/feeds/haengt.xml"));

    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        TempFolder program_folder;
        const fs::path program_file = install_program(program_folder.path());
        write_file(program_folder / "config.json", config_with_feeds(feeds));
        // Set before the program starts, since the handler reads it as soon as the page is
        // requested.
        stop_signal = number;
        hanging_requests = 0;

        // The last argument passes on the process id as soon as run_program knows it. The handler
        // needs it before the page is requested, because kill with 0 would signal the test's own
        // process group.
        const ProgramOutput output =
            run_program(program_file, {"--fetch"}, 60, {}, [&program](long process_id) { program = process_id; });

        // 130 is the shell convention of 128 plus 2, the number of SIGINT; the program uses it for
        // all three signals.
        ASSERT_EQ(output.exit_status, 130) << output.standard_output << output.error_output;
        const std::vector<ArticleRecord> kept = load_records(program_folder.path());
        EXPECT_EQ(kept.size(), 9u);  // those of the sample feeds, read before
        // The interrupted page leaves no record, not even one with an error. With one, the next
        // run would take the article as known and never read it.
        EXPECT_EQ(find_record(kept, server.url("/artikel/haengt.html")), nullptr);
        EXPECT_TRUE(fs::exists(program_folder / "report.html"));
        EXPECT_TRUE(fs::exists(program_folder / "report.txt"));
        const auto lines = lines_of(output.standard_output);
        ASSERT_FALSE(lines.empty());
        // The usual summary is printed after a stop as well, and the notice about the stop comes
        // last.
        EXPECT_EQ(lines.front(), "Neue Artikel: 9; insgesamt: 9");
        EXPECT_EQ(lines.back(), "Abgebrochen: 9 neue Artikel gespeichert.");

        // This run requests the hanging page a second time, gets it without delay and adds the one
        // article missing: nine stored plus one new make ten.
        const ProgramOutput next = run_program(program_file, {"--fetch"});
        ASSERT_EQ(next.exit_status, 0) << next.error_output;
        EXPECT_EQ(lines_of(next.standard_output).front(), "Neue Artikel: 1; insgesamt: 10");
    }
#endif
}

// A stop while another run holds the folder ends the wait at once; the run
// never held the folder, so it has read and written nothing. A second signal
// of any kind ends the program at once, for a user who will not wait.
TEST_F(EndToEnd, StopSignalsWhileWaitingForTheFolderEndTheRunWithoutWritingAnything) {
#ifdef _WIN32
    GTEST_SKIP() << "a console's Ctrl+C cannot be sent to a program without a console here";
#else
    struct Case {
        const char* what;
        std::vector<int> signals;  // sent one right after another
        int exit_status;           // -1: ended by the signal itself
    };
    const Case cases[] = {
        {"Ctrl+C", {SIGINT}, 130},
        {"SIGTERM", {SIGTERM}, 130},
        {"Ctrl+C, then SIGTERM", {SIGINT, SIGTERM}, -1},
        {"SIGHUP, then Ctrl+C", {SIGHUP, SIGINT}, -1},
    };
    const std::string waiting = "Ein anderer Abruf läuft gerade; warte …";
    write_file(folder / "config.json", config_with_feeds({server.url("/feeds/hallig.rdf")}));
    // Held until the test ends, so no run can get past waiting and only a signal can finish it.
    const FolderLock other_run(folder_lock_path(folder.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t program = 0;
        std::optional<std::chrono::steady_clock::time_point> sent;
        const ProgramOutput output = run_program(
            executable, {"--fetch"}, 30,
            [&](const std::string& standard_output) {
                // The callback may be called again with more output. Without the check of sent it
                // would signal twice, and the second signal would turn an orderly stop with 130
                // into an immediate end.
                if (sent || standard_output.find(waiting + "\n") == std::string::npos) return;
                // In the order given and without a pause, so the second signal may arrive while
                // the program is still dealing with the first.
                for (const int number : c.signals) kill(program, number);
                sent = std::chrono::steady_clock::now();
            },
            [&program](long process_id) { program = static_cast<pid_t>(process_id); });

        // Has to hold before sent is dereferenced; it also shows that the program did say it was
        // waiting.
        ASSERT_TRUE(sent.has_value()) << output.standard_output << output.error_output;
        // Far below the 30 seconds given to run_program, so a run that was merely cut off at the
        // limit would not pass.
        EXPECT_LT(std::chrono::steady_clock::now() - *sent, std::chrono::seconds(5));
        ASSERT_EQ(output.exit_status, c.exit_status) << output.standard_output << output.error_output;
        // Only an orderly stop prints its closing line. A program ended by the second signal may
        // or may not have got that far, so its output is left unchecked.
        if (c.exit_status == 130) {
            EXPECT_EQ(lines_of(output.standard_output),
                      (std::vector<std::string>{
                          waiting, "Abgebrochen, bevor der Abruf begann; Artikelspeicher und Berichte unverändert."}));
        }
    }
    // Checked once after all cases: none of the runs asked for the feed or left a store or a
    // report.
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_FALSE(fs::exists(store_path(folder.path())));
    EXPECT_FALSE(fs::exists(folder / "report.html"));
    EXPECT_FALSE(fs::exists(folder / "report.txt"));
#endif
}

// Without the setting the article text is used, the same as with "hauptinhalt".
TEST_F(EndToEnd, TheArticleTextSettingChoosesBetweenTheArticleAndTheWholePage) {
    const std::string article_start = "Die Reederei Tessholm-Linie hat am Montag bestätigt";
    // The text of the whole page starts with the headline and then repeats its beginning, whereas
    // the article text starts with its first sentence, so the start of the summary tells which one
    // was used.
    const std::string page_start = "Neue Fähre für Tessholm startet im Frühjahr Neue Fähre";
    const std::pair<const char*, std::string> settings[] = {
        {nullptr, article_start}, {"hauptinhalt", article_start}, {"ganze_seite", page_start}};
    for (const auto& [setting, summary_start] : settings) {
        // A new folder for each setting, because a stored article is not fetched again and its
        // summary would keep the text chosen by the setting before.
        TempFolder program_folder;
        const fs::path program = install_program(program_folder.path());
        Json config = Json::object();
        config["feed_urls"] = sample_feed_urls(server);
        // nullptr leaves the member out altogether, which is how a configuration that never
        // mentions the setting looks.
        if (setting != nullptr) config["article_text"] = setting;
        write_file(program_folder / "config.json", serialize_json(config));
        ASSERT_EQ(run_program(program, {"--fetch"}).exit_status, 0);

        const auto records = load_records(program_folder.path());
        const auto* ferry = find_record(records, server.url("/artikel/neue-faehre.html"));
        ASSERT_NE(ferry, nullptr);
        EXPECT_TRUE(ferry->summary.starts_with(summary_start)) << (setting ? setting : "-") << ": " << ferry->summary;
        // Whatever the setting, the menu and the footer stay out.
        EXPECT_EQ(ferry->summary.find("Startseite"), std::string::npos) << ferry->summary;
        EXPECT_EQ(ferry->summary.find("Impressum"), std::string::npos) << ferry->summary;
    }
}

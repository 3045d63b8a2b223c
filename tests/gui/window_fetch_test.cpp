// Saving the feed list and fetch runs from the window: the worker thread, the
// refilled table, the status texts and boxes, and the report button.
#include "sample_site.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/topics/topics.h"
#include "topics/topic_view.h"
#include "window_fixture.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

namespace tessholm::test {
namespace {
namespace fs = std::filesystem;

// Drives saving, fetch runs and the report button of a real window against a loopback web server
// and a folder on disk. A test fills the feed field, clicks, and then waits for the fetch button
// to be enabled again or for a box to appear, because the run works on another thread and its
// outcome arrives later. What it checks afterwards is the status, the table, the boxes and the
// files of the folder. Several tests let the first update check finish beforehand, as its status
// could otherwise fall among those of the run. A run of another process is played by a FolderLock
// that the test holds on the same folder.
const QString FETCHING = "Feeds werden abgerufen und neue Artikel werden bewertet ...";

// GoogleTest builds a new fixture object for each test, so every test has its own server, with the
// sample routes in place and a request count that no other test has touched.
class WindowFetch : public WindowTest {
protected:
    WindowFetch() { serve_sample_site(site); }

    QString feed_lines(const std::vector<std::string>& urls) {
        QStringList lines;
        for (const auto& url : urls) lines << QString::fromStdString(url);
        return lines.join('\n');
    }

    bool wait_for_fetch_end() {
        // The click disables the button and the end of the run enables it again, on success and on
        // failure. Called before the click, this returns true at once. It gives up after 60
        // seconds, so callers assert the result.
        return wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60));
    }

    // A feed that answers only after a pause, to keep a run in progress.
    std::string slow_feed_url() {
        site.route("/langsam.xml", [](const HttpRequest&) {
            // A valid channel without items: once the pause is over, the run ends normally and
            // still writes its reports.
            HttpResponse response =
                HttpResponse::ok("<rss version=\"2.0\"><channel></channel></rss>", "application/rss+xml");
            response.pauses = {{0, std::chrono::milliseconds(1500)}};
            return response;
        });
        return site.url("/langsam.xml");
    }

    LoopbackHttpServer site;
};

TEST_F(WindowFetch, blank_feed_field_asks_for_an_address_and_writes_nothing) {
    write_config(R"({"feed_urls": ["https://alt.example/feed.xml"]})");
    open_window();
    wait_for_first_update_check();
    const std::string before = config_text();

    // The check for zero workers at the end says something about the click only if none is running
    // before it.
    ASSERT_TRUE(wait_until([&] { return AlertAppTestAccess::runs(*app).running_workers() == 0; }));

    // Four lines holding only spaces, a tab and U+3000, the ideographic space. All of these count
    // as blank, so the list has no address, which brings a request for one and not the warning
    // about an invalid line.
    feed_text().setPlainText("  \n\t\n \u3000 \n");
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::information);
    EXPECT_EQ(boxes[0].title, QString("Feed-URL fehlt"));
    EXPECT_EQ(boxes[0].text, QString("Bitte zuerst mindestens eine Google-News-RSS-URL eintragen."));
    // The old address is still in the file: a blank field does not empty the saved list when
    // fetching.
    EXPECT_EQ(config_text(), before);
    EXPECT_TRUE(fetch_button().isEnabled());
    EXPECT_EQ(AlertAppTestAccess::runs(*app).running_workers(), 0u);
}

TEST_F(WindowFetch, saving_keeps_exactly_the_trimmed_addresses_and_the_other_keys) {
    AlertApp& alert = open_window();
    wait_for_first_update_check();  // it has written its update keys by now
    // Makes sure the key is really in the file before saving; otherwise its presence afterwards
    // would not show that saving keeps the keys it does not edit.
    ASSERT_NE(config_text().find("update_last_attempt_date"), std::string::npos);

    // Spaces, a tab and a "\r\n" surround the two addresses, and the last line holds only spaces.
    // None of this may reach the file.
    feed_text().setPlainText("  https://eins.example/feed.xml \t\n\n\r\n   https://zwei.example/feed.xml\n   ");
    QTest::mouseClick(&save_button(), Qt::LeftButton);

    Json saved = *parse_json(config_text());
    EXPECT_EQ(saved["feed_urls"], Json::array({"https://eins.example/feed.xml", "https://zwei.example/feed.xml"}));
    EXPECT_EQ(saved["update_last_attempt_date"], local_date_text());
    EXPECT_EQ(saved["keywords"], Json(DEFAULT_KEYWORDS));
    // The settings in memory and the file must agree after saving, since a later save starts from
    // what the window holds.
    EXPECT_EQ(AlertAppTestAccess::settings(alert).config(), saved);
    EXPECT_EQ(status(), QString("Konfiguration gespeichert."));
}

TEST_F(WindowFetch, fetch_runs_on_a_worker_and_refills_the_table) {
    AlertApp& alert = open_window();
    wait_for_first_update_check();  // its status would come after the run's when the run is quick
    const auto feeds = sample_feed_urls(site);
    feed_text().setPlainText(feed_lines(feeds));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);

    // The window keeps running while the worker fetches.
    EXPECT_FALSE(fetch_button().isEnabled());
    EXPECT_EQ(status(), FETCHING);
    // The list is saved at the click, before the run has finished, so it is kept whatever becomes
    // of the run.
    EXPECT_EQ(Json::parse(config_text())["feed_urls"], Json(feeds));

    ASSERT_TRUE(wait_for_fetch_end());
    auto stored = load_records(folder.path());
    // With an empty store, the comparisons below would hold without showing anything.
    ASSERT_FALSE(stored.empty());
    // One arg() call replaces both "%1". The two numbers are equal because the store was empty
    // before, so every stored article is new.
    EXPECT_EQ(status(), QString("Fertig: %1 neue Artikel, %1 insgesamt, Themen gruppiert.").arg(stored.size()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(AlertAppTestAccess::runs(alert).new_record_ids().size(), stored.size());
    // The rows that loading and grouping the saved store gives.
    const auto groups = build_topic_groups(stored, AlertAppTestAccess::runs(alert).new_record_ids());
    ASSERT_EQ(table_rows(), static_cast<int>(groups.size()));
    for (int row = 0; row < table_rows(); ++row) {
        QStringList shown;
        for (int column = 0; column < static_cast<int>(TOPIC_COLUMNS.size()); ++column) shown << cell(row, column);
        const TopicGroup& group = groups[static_cast<std::size_t>(row)];
        // The expected texts come from the saved records, not from the window, so the row order
        // and the cells are both checked against the store.
        QStringList expected = topic_row_texts(group, RecordIndex(stored));
        // Status and Neu come from the read state: every article of the run is unread.
        expected[topic_column(TopicField::state)] = "NEU";
        expected[topic_column(TopicField::new_count)] = QString::number(group.article_ids.size());
        EXPECT_EQ(shown, expected);
    }
    EXPECT_TRUE(fs::exists(folder / "report.html"));

    // A second run finds nothing new: the topics stay unread, as nobody has read them.
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_for_fetch_end());
    EXPECT_EQ(status(), QString("Fertig: 0 neue Artikel, %1 insgesamt, Themen gruppiert.").arg(stored.size()));
    // The ids belong to the latest run alone and are emptied by one that finds nothing, while the
    // read state behind "NEU" lasts across runs.
    EXPECT_TRUE(AlertAppTestAccess::runs(alert).new_record_ids().empty());
    for (int row = 0; row < table_rows(); ++row) EXPECT_EQ(cell(row, 0), QString("NEU"));
}

TEST_F(WindowFetch, failed_feed_is_named_after_the_table_is_refilled) {
    open_window();
    const std::string missing = site.url("/gibt-es-nicht.xml");
    feed_text().setPlainText(feed_lines({site.url("/feeds/inselbote.atom"), missing}));
    // Stays at -1 if the callback is never called, so the check for more than zero rows would
    // fail.
    int rows_when_warned = -1;
    QString status_when_warned;
    // Takes the state at the moment the box comes up. Looking at table and status only after the
    // wait could not tell whether they were filled before the box or after it.
    on_box = [&](const RecordedBox&) {
        rows_when_warned = table_rows();
        status_when_warned = status();
    };
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }, std::chrono::seconds(60)));

    EXPECT_EQ(boxes[0].kind, MessageBoxKind::warning);
    EXPECT_EQ(boxes[0].title, QString("Abruf mit Feed-Fehlern"));
    const QStringList lines = boxes[0].text.split('\n');
    // Headline, blank line and one line for the one failed feed.
    ASSERT_EQ(lines.size(), 3) << boxes[0].text.toStdString();
    EXPECT_EQ(lines[0], QString("1 von 2 Feeds konnte nicht gelesen werden:"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(lines[2].startsWith(QString::fromStdString(missing) + ": ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("404")) << lines[2].toStdString();
    EXPECT_GT(rows_when_warned, 0);
    EXPECT_TRUE(status_when_warned.startsWith("Fertig: ")) << status_when_warned.toStdString();
    EXPECT_TRUE(status_when_warned.endsWith(" Feed-Fehler: 1 von 2.")) << status_when_warned.toStdString();
    EXPECT_TRUE(fetch_button().isEnabled());

    // The failures stay one click away beside the status line, whatever it
    // says later, until the next run starts.
    auto* failures = window->findChild<QPushButton*>("feed_failures_button");
    ASSERT_NE(failures, nullptr);
    EXPECT_TRUE(failures->isVisible());
    EXPECT_EQ(failures->text(), QString("1 Feed-Fehler"));
    // Another action comes between the run and the click on the failures button, so the list has
    // to come from what was kept of the run and not from the status line.
    QTest::mouseClick(window->findChild<QPushButton*>("mark_all_read_button"), Qt::LeftButton);
    QTest::mouseClick(failures, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    // Only the working feed is left. The button must vanish as soon as this run starts, and stay
    // away at the end because nothing failed.
    feed_text().setPlainText(feed_lines({site.url("/feeds/inselbote.atom")}));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    EXPECT_FALSE(failures->isVisible());
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(failures->isVisible());
}

TEST_F(WindowFetch, run_in_which_every_feed_failed_says_so_and_lists_the_first_eight) {
    open_window();
    std::vector<std::string> missing;
    for (int i = 1; i <= 10; ++i) missing.push_back(site.url("/fehlt-" + std::to_string(i) + ".xml"));
    feed_text().setPlainText(feed_lines(missing));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }, std::chrono::seconds(60)));

    const QStringList lines = boxes[0].text.split('\n');
    // Headline, blank line, eight feeds and the line for the rest: 1 + 1 + 8 + 1 = 11.
    ASSERT_EQ(lines.size(), 11) << boxes[0].text.toStdString();
    EXPECT_EQ(lines[0], QString("Keiner der Feeds konnte gelesen werden."));
    EXPECT_EQ(lines[1], QString());
    // The first eight in feed order, as report.txt lists all of them.
    const QString report = QString::fromStdString(read_file(folder / "report.txt"));
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(lines[2 + i].startsWith(QString::fromStdString(missing[static_cast<std::size_t>(i)]) + ": "))
            << lines[2 + i].toStdString();
        // The file is read as it stands, so either line ending is accepted. The line end belongs
        // to the search: it shows that box and report carry the same full error text, not just the
        // same beginning.
        EXPECT_TRUE(report.contains("- " + lines[2 + i] + "\n") || report.contains("- " + lines[2 + i] + "\r\n"))
            << lines[2 + i].toStdString();
    }
    EXPECT_EQ(lines[10], QString("… und 2 weitere"));
    // The tenth feed appears in the box only within "2 weitere", but the report names it.
    EXPECT_TRUE(report.contains(QString::fromStdString("- " + missing[9] + ": ")));
    EXPECT_TRUE(status().endsWith(" Feed-Fehler: 10 von 10.")) << status().toStdString();
}

TEST_F(WindowFetch, run_that_fails_as_a_whole_shows_the_error_and_keeps_the_table) {
    // One stored article gives the table a row that the failed run could wrongly remove.
    write_records({make_record("Kurtaxe auf Tessholm steigt", "https://wattenpost.example/kurtaxe",
                               "2026-03-01T08:15:00+00:00")});
    open_window();
    ASSERT_EQ(table_rows(), 1);
    // The store cannot be saved: its folder has become a file.
    fs::remove_all(folder / "data");
    // A file now has the name of the folder, so articles.json cannot be created beneath it. The
    // feed itself can be read, which leaves saving as the step that fails.
    write_file(folder / "data", "kein Ordner");

    feed_text().setPlainText(QString::fromStdString(site.url("/feeds/inselbote.atom")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }, std::chrono::seconds(60)));

    EXPECT_EQ(boxes[0].kind, MessageBoxKind::error);
    EXPECT_EQ(boxes[0].title, QString("Abruf fehlgeschlagen"));
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(status(), QString("Fehler beim Abruf."));
    EXPECT_TRUE(fetch_button().isEnabled());
    // The store is gone from the disk, so the row can only come from what the window had loaded
    // before.
    EXPECT_EQ(table_rows(), 1);
}

// The addresses that report.txt lists in its appendix ("- {address}"), and
// the link targets of report.html.
std::multiset<std::string> report_links(const fs::path& report, const std::regex& link) {
    // The regex iterators point into this string, so it has to be a named variable that outlives
    // the loop and not a temporary.
    const std::string text = read_file(report);
    std::multiset<std::string> links;
    // A default-constructed sregex_iterator marks the end. Group 1 of the pattern is the address;
    // the multiset keeps repeats, so an address listed twice does not pass for one listed once.
    for (auto match = std::sregex_iterator(text.begin(), text.end(), link); match != std::sregex_iterator(); ++match)
        links.insert((*match)[1].str());
    return links;
}

TEST_F(WindowFetch, closing_the_window_during_a_run_stops_it_and_leaves_store_and_reports_agreeing) {
    // A store of some size: the run's write takes a while.
    std::vector<ArticleRecord> stored;
    for (int i = 0; i < 2000; ++i)
        stored.push_back(make_record("Meldung " + std::to_string(i) + " aus dem Archiv",
                                     "https://archiv.example/meldung-" + std::to_string(i),
                                     "2026-01-01T08:00:00+00:00"));
    write_records(stored);
    std::string page(400, 'x');
    page = "<html><head><title>Seite</title></head><body><p>Fähre nach Tessholm " + page + "</p></body></html>";
    site.route("/eins", HttpResponse::ok(page));
    // Set in the route's handler while the test polls it from its own thread, hence atomic.
    std::atomic<bool> hanging = false;
    site.route("/haengt", [&hanging, page](const HttpRequest&) {
        hanging = true;
        HttpResponse response = HttpResponse::ok(page);
        response.pauses = {{0, std::chrono::seconds(120)}};
        return response;
    });
    // The order of the items matters: the first article is answered at once and the second one
    // hangs, so the run is stopped with exactly one article finished.
    site.route("/a.xml", HttpResponse::ok(
                             "<rss version=\"2.0\"><channel><title>T</title><item><title>Tessholm eins</title><link>" +
                                 site.url("/eins") + "</link></item><item><title>Tessholm zwei</title><link>" +
                                 site.url("/haengt") + "</link></item></channel></rss>",
                             "application/rss+xml"));
    open_window();
    feed_text().setPlainText(QString::fromStdString(site.url("/a.xml")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    // Both conditions are needed: the flag shows that the request for the second article has
    // reached the server, the status that the window has heard of it. By then the first article is
    // done.
    ASSERT_TRUE(wait_until([&] { return hanging.load() && status() == "Feed 1 von 1 · Artikel 2 von 2"; }));

    // The clock covers close() and the deletion, so waiting for the worker in either of them
    // counts.
    const auto closing = std::chrono::steady_clock::now();
    window->close();
    delete window.data();
    // The run was stopped, far sooner than the server's two minutes, and has
    // saved what it analysed before the window was gone.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(20));
    const std::vector<ArticleRecord> saved = load_records(folder.path());
    // 2000 old articles and the finished one make 2001. The article that was still hanging must
    // not be stored half done.
    ASSERT_EQ(saved.size(), stored.size() + 1);
    std::multiset<std::string> addresses;
    for (const ArticleRecord& record : saved) addresses.insert(record.final_url);
    EXPECT_TRUE(addresses.contains(site.url("/eins")));
    // Equal multisets: the text report lists each stored address as often as the store has it, and
    // no other.
    EXPECT_EQ(report_links(folder / "report.txt", std::regex("\n- (\\S+)")), addresses);
    const std::multiset<std::string> linked =
        report_links(folder / "report.html", std::regex("<a href=\"(https?://[^\"]+)\">"));
    // For the HTML report only presence is asked, so further links or repeats in the page do not
    // matter.
    for (const std::string& address : addresses) EXPECT_TRUE(linked.contains(address)) << address;
    // A write broken off by the stop would leave a file with ".tmp-" in its name somewhere under
    // the folder.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(WindowFetch, report_is_opened_and_written_only_when_missing) {
    write_records({make_record("Kurtaxe auf Tessholm steigt", "https://wattenpost.example/kurtaxe",
                               "2026-03-01T08:15:00+00:00")});
    open_window();
    const QUrl report_address = QUrl::fromLocalFile(QString::fromStdString((folder / "report.html").string()));

    // Missing: written with the text report, then opened.
    QTest::mouseClick(&report_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], report_address);
    EXPECT_NE(read_file(folder / "report.html").find("Kurtaxe auf Tessholm steigt"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "report.txt"));

    // Present: opened as it is.
    write_file(folder / "report.html", "<p>vorhandener Bericht</p>");
    QTest::mouseClick(&report_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], report_address);
    EXPECT_EQ(read_file(folder / "report.html"), "<p>vorhandener Bericht</p>");
}

TEST_F(WindowFetch, run_waits_for_a_run_of_another_process_and_says_so) {
    AlertApp& alert = open_window();
    wait_for_first_update_check();  // its status would come between ours
    QStringList statuses;
    // Records every status in order. The status line shows only the latest, and polling it could
    // miss the short return to FETCHING once the lock is free.
    QObject::connect(&alert, &AlertApp::status_changed, [&](const QString& text) { statuses << text; });
    // Held by pointer so that reset() can release the lock in the middle of the test, as the other
    // process does when its run ends.
    auto other_run = std::make_unique<FolderLock>(folder_lock_path(folder.path()));
    feed_text().setPlainText(QString::fromStdString(site.url("/feeds/inselbote.atom")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);

    const QString waiting = "Ein anderer Abruf läuft gerade; warte …";
    ASSERT_TRUE(wait_until([&] { return status() == waiting; }));
    EXPECT_FALSE(fetch_button().isEnabled());
    other_run.reset();
    ASSERT_TRUE(wait_for_fetch_end());
    // After "Konfiguration gespeichert.", leaving out the run's progress ("Feed 1 von 1 …"):
    QStringList during_run = statuses.mid(statuses.indexOf(FETCHING));
    during_run.removeIf([](const QString& text) { return text.startsWith("Feed "); });
    ASSERT_EQ(during_run.size(), 4) << statuses.join(" | ").toStdString();
    // The waiting text gives way to FETCHING again when the lock is obtained, so the user can see
    // that the run has really begun; the fourth status is the result.
    EXPECT_EQ(during_run.mid(0, 3), (QStringList{FETCHING, waiting, FETCHING}));
    EXPECT_TRUE(during_run[3].startsWith("Fertig: ")) << during_run[3].toStdString();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowFetch, run_gives_up_when_another_process_holds_the_folder_too_long) {
    // Shortens the wait for the lock to one second, which also brings out the singular "1 Sekunde"
    // in the box.
    fetch_lock_wait_limit = std::chrono::seconds(1);
    open_window();
    const FolderLock other_run(folder_lock_path(folder.path()));
    feed_text().setPlainText(QString::fromStdString(site.url("/feeds/inselbote.atom")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }));

    EXPECT_EQ(boxes[0].kind, MessageBoxKind::error);
    EXPECT_EQ(boxes[0].title, QString("Abruf fehlgeschlagen"));
    EXPECT_EQ(boxes[0].text, QString("Ein anderer Abruf läuft noch nach 1 Sekunde Wartezeit; dieser Abruf wurde "
                                     "abgebrochen. Bitte später erneut versuchen."));
    EXPECT_TRUE(fetch_button().isEnabled());
    // The lock comes before the network: a run that does not get the folder has not asked for a
    // single feed.
    EXPECT_EQ(site.request_count(), 0u);
}

TEST_F(WindowFetch, report_is_not_written_by_the_window_while_another_process_runs) {
    open_window();
    const FolderLock other_run(folder_lock_path(folder.path()));

    QTest::mouseClick(&report_button(), Qt::LeftButton);
    // The address is still handed over for opening although there is no file. A folder in use
    // stops only the writing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "report.html"));
}

TEST_F(WindowFetch, report_is_not_written_by_the_window_while_a_run_is_in_progress) {
    open_window();
    // The feed's pause of 1.5 seconds keeps the run going while the report button is clicked.
    feed_text().setPlainText(QString::fromStdString(slow_feed_url()));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);

    QTest::mouseClick(&report_button(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(fs::exists(folder / "report.html"));
    // The run writes it itself before its message arrives.
    ASSERT_TRUE(wait_for_fetch_end());
    EXPECT_TRUE(fs::exists(folder / "report.html"));
}

}  // namespace
}  // namespace tessholm::test

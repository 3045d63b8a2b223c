// A fetch run's progress in the window and its stop button, against loopback
// servers that answer slowly or not at all, and while another process holds
// the program folder.
#include "tessholm/store/article_store.h"
#include "tessholm/store/folder_lock.h"
#include "window_fixture.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <string>

namespace tessholm::test {
namespace {

// Runs fetches from the window against a loopback server and watches the status line, the progress
// bar and the stop button. page and feed_of build the HTML and RSS that the server hands out; the
// tests enter feed addresses, click the fetch button and poll until the wanted status appears. The
// fetch button being enabled again marks the end of a run, so the final status, the store and the
// report are checked after that wait. The stop cases cover a hanging server and a folder lock that
// is already held.
std::string page(const std::string& words) {
    // Whole repeats are added, so the text may pass 400 bytes: "Fähre nach Tessholm" with its
    // space is 21 bytes in UTF-8, 19 repeats give 399, and the 20th brings it to 420.
    std::string text;
    while (text.size() < 400) text += words + " ";
    return "<html><head><title>Seite</title></head><body><p>" + text + "</p></body></html>";
}

// A feed of the given pages of the server, each titled by its path.
std::string feed_of(const LoopbackHttpServer& server, const std::vector<std::string>& paths) {
    // Titles and links go in unescaped, so a path must not hold characters such as & or <. It must
    // not be empty either, as substr(1) would throw.
    std::string xml = "<rss version=\"2.0\"><channel><title>T</title>";
    for (const std::string& path : paths)
        xml += "<item><title>Tessholm " + path.substr(1) + "</title><link>" + server.url(path) + "</link></item>";
    return xml + "</channel></rss>";
}

class WindowRunProgress : public WindowTest {
protected:
    QProgressBar& progress_bar() const { return *window->findChild<QProgressBar*>("run_progress_bar"); }
    QPushButton& stop_button() const { return *window->findChild<QPushButton*>("stop_button"); }

    LoopbackHttpServer site;
};

TEST_F(WindowRunProgress, status_line_and_bar_follow_a_slow_run) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i) paths.push_back("/artikel" + std::to_string(i));
    HttpResponse slow = HttpResponse::ok(page("Fähre nach Tessholm"));
    slow.pauses = {{0, std::chrono::milliseconds(400)}};
    site.set_fallback([slow](const HttpRequest&) { return slow; });
    site.route("/a.xml", HttpResponse::ok(feed_of(site, paths), "application/rss+xml"));
    site.route("/b.xml", HttpResponse::ok(feed_of(site, {"/artikel7"}), "application/rss+xml"));
    AlertApp& alert = open_window();
    wait_for_first_update_check();
    QStringList statuses;
    // Statuses are recorded as they are signalled, because polling could miss a short one.
    // Connecting after the update check keeps its status out of the list.
    QObject::connect(&alert, &AlertApp::status_changed, [&](const QString& text) { statuses << text; });
    feed_text().setPlainText(QString::fromStdString(site.url("/a.xml") + "\n" + site.url("/b.xml")));

    EXPECT_FALSE(progress_bar().isVisible());
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    EXPECT_TRUE(progress_bar().isVisible());
    EXPECT_TRUE(stop_button().isVisible());
    ASSERT_TRUE(wait_until([&] { return status().startsWith("Feed 1 von 2 · Artikel "); }));
    // A QProgressBar whose minimum and maximum are both 0 shows only a busy animation; a maximum
    // above 0 means it has steps to count.
    EXPECT_GT(progress_bar().maximum(), 0);
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));

    EXPECT_EQ(status(), QString("Fertig: 7 neue Artikel, 7 insgesamt, Themen gruppiert."));
    EXPECT_FALSE(progress_bar().isVisible());
    // The progress went forward through both feeds.
    QStringList progress = statuses.filter(QRegularExpression("^Feed "));
    ASSERT_GE(progress.size(), 2) << statuses.join(" | ").toStdString();
    EXPECT_TRUE(progress.contains("Feed 2 von 2 · Artikel 1 von 1") || progress.contains("Feed 2 von 2"))
        << statuses.join(" | ").toStdString();
    // removeDuplicates returns how many entries it dropped, so 0 means no progress text came
    // twice, not even with others in between.
    EXPECT_EQ(progress.removeDuplicates(), 0);
}

// "Abbrechen" clicked, or Esc pressed in the window.
class WindowRunStop : public WindowRunProgress, public ::testing::WithParamInterface<bool> {
protected:
    void stop_the_run() {
        if (GetParam()) {
            activate_window();
            // The key goes to the table and not to the stop button, so Esc must work from another
            // widget of the window.
            QTest::keyClick(&table(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(&stop_button(), Qt::LeftButton);
        }
    }
};

INSTANTIATE_TEST_SUITE_P(ButtonOrEscape, WindowRunStop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "escape" : "button"; });

TEST_P(WindowRunStop, stop_ends_a_run_while_a_server_hangs_and_keeps_what_it_has) {
    site.route("/eins", HttpResponse::ok(page("Fähre nach Tessholm")));
    std::atomic<bool> hanging = false;
    site.route("/haengt", [&hanging](const HttpRequest&) {
        hanging = true;
        HttpResponse response = HttpResponse::ok(page("Sturm an der Nordsee"));
        response.pauses = {{0, std::chrono::seconds(120)}};
        return response;
    });
    site.route("/a.xml", HttpResponse::ok(feed_of(site, {"/eins", "/haengt", "/drei"}), "application/rss+xml"));
    open_window();
    feed_text().setPlainText(QString::fromStdString(site.url("/a.xml")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    // Both are needed: the flag shows that the request has reached the server, the status that the
    // window counts the second article, so the first is finished when the stop comes.
    ASSERT_TRUE(wait_until([&] { return hanging.load() && status() == "Feed 1 von 1 · Artikel 2 von 3"; }));

    stop_the_run();
    // Far sooner than the server's two minutes; the figure is not the point.
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(20)));

    EXPECT_EQ(status(), QString("Abgebrochen: 1 neue Artikel gespeichert."));
    EXPECT_FALSE(stop_button().isVisible());
    EXPECT_TRUE(boxes.empty());
    const std::vector<ArticleRecord> stored = load_records(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].url, site.url("/eins"));
    EXPECT_TRUE(std::filesystem::exists(folder / "report.html"));
}

TEST_F(WindowRunProgress, stop_ends_the_wait_for_a_run_of_another_process_and_changes_nothing) {
    write_records({make_record("Kurtaxe auf Tessholm steigt", "https://wattenpost.example/kurtaxe",
                               "2026-03-01T08:15:00+00:00")});
    open_window();
    wait_for_first_update_check();  // its status would replace ours
    // Read after the window's start, so that anything the start writes does not count as a change
    // by the stopped run.
    const std::string store_before = read_file(store_path(folder.path()));
    // Held to the end of the test, so the run cannot leave its wait by getting the lock.
    const FolderLock other_run(folder_lock_path(folder.path()));
    feed_text().setPlainText(QString::fromStdString(site.url("/a.xml")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return status() == "Ein anderer Abruf läuft gerade; warte …"; }));

    QTest::mouseClick(&stop_button(), Qt::LeftButton);
    // Far sooner than the wait's ten minutes.
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }));

    EXPECT_EQ(status(), QString("Abgebrochen, bevor der Abruf begann; Artikelspeicher und Berichte unverändert."));
    EXPECT_FALSE(stop_button().isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(table_rows(), 1);
    EXPECT_EQ(read_file(store_path(folder.path())), store_before);
    EXPECT_FALSE(std::filesystem::exists(folder / "report.html"));
    // No request at all, not even for the feed: the run waits for the lock before it uses the
    // network.
    EXPECT_EQ(site.request_count(), 0u);
}

}  // namespace
}  // namespace tessholm::test

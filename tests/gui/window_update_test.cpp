// Update checks from the window and the order in which worker messages are
// handled: one per poll, in posting order, none while a box is open.
#include "tessholm/update/app_version.h"
#include "window_fixture.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace tessholm::test {
namespace {

using WindowUpdate = WindowTest;

// Each case gets its own server, config and window, and checks the status text together with the
// number of requests. A case that expects 0 requests must take its status from config.json alone,
// which is why its server would answer with an error.
TEST_F(WindowUpdate, automatic_check_shows_what_it_found) {
    struct Case {
        const char* name;
        HttpResponse answer;
        const char* config;  // nullptr: no config.json
        QString status;
        std::size_t requests;
    };
    const std::string today = local_date_text();
    // The cases keep only the pointer from c_str(), so this string and the next must be named
    // variables that outlive the table.
    const std::string checked_today = R"({"update_last_attempt_date": ")" + today + R"("})";
    // First seen 30 days ago leaves 90 - 30 = 60 days, the number the last case expects; a version
    // first seen today starts at 90.
    const std::string newer_known_today = R"({"update_target_version": "2027.01.01.1", "update_first_seen": ")" +
                                          local_date_text(-30) + R"(", "update_last_attempt_date": ")" + today +
                                          R"("})";
    const Case cases[] = {
        {"current", HttpResponse::ok("{\"version\": \"" + std::string(APP_VERSION) + "\"}"), nullptr,
         QString("Version %1 ist aktuell.").arg(QString::fromUtf8(APP_VERSION.data(), APP_VERSION.size())), 1},
        {"newer", HttpResponse::ok(R"({"version": "2027.01.01.1"})"), nullptr,
         QString::fromUtf8("Update 2027.01.01.1 verfügbar – noch 90 Tage bis zur Updatepflicht."), 1},
        {"unreachable", HttpResponse::error(404), nullptr,
         "Update-Prüfung derzeit nicht erreichbar; keine Updatefrist gestartet.", 1},
        {"checked today", HttpResponse::error(500), checked_today.c_str(),
         "Bereit. Feed-URL eintragen und Abrufen starten.", 0},
        {"newer known, checked today", HttpResponse::error(500), newer_known_today.c_str(),
         QString::fromUtf8("Update 2027.01.01.1 verfügbar – noch 60 Tage bis zur Updatepflicht."), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A config left by the case before could hold today's attempt date, which would suppress
        // the request this case counts.
        std::filesystem::remove(folder / "config.json");
        if (c.config) write_config(c.config);
        LoopbackHttpServer server;
        server.route(VERSION_FILE_PATH, c.answer);
        window = new QMainWindow;
        app = new AlertApp(window, window_options(server));
        wait_for_first_update_check();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(server.request_count(), c.requests);
        EXPECT_TRUE(update_button().isEnabled());
        // The window must go before the server leaves scope at the end of the pass, since the app
        // was given that server's address. The app is destroyed along with its window.
        delete window.data();
    }
}

TEST_F(WindowUpdate, second_check_on_the_same_day_changes_nothing) {
    open_window();
    wait_for_first_update_check();
    EXPECT_EQ(update_server.request_count(), 1u);
    const std::string config_before = config_text();
    const QString status_before = status();

    QTest::mouseClick(&update_button(), Qt::LeftButton);
    // The button is disabled during the check even though no request follows, so the wait below
    // has a real change to wait for.
    EXPECT_FALSE(update_button().isEnabled());
    ASSERT_TRUE(wait_until([&] { return update_button().isEnabled(); }));
    EXPECT_EQ(update_server.request_count(), 1u);
    EXPECT_EQ(status(), status_before);
    // The whole text is compared, so a repeated check must not rewrite the dates either.
    EXPECT_EQ(config_text(), config_before);
}

TEST_F(WindowUpdate, required_update_closes_the_window_after_its_box) {
    // The window was opened before the deadline; the check finds it reached.
    write_config(R"({"update_target_version": "2027.1.1", "update_first_seen": ")" + local_date_text(-95) +
                 R"(", "update_last_attempt_date": ")" + local_date_text(-1) + R"("})");
    // The server names the version already in the config, so the stored first-seen date still
    // counts: 95 days ago plus 90 days puts the deadline 5 days back, the date the box must show.
    // Yesterday's attempt date lets today's check go ahead.
    update_server.route(VERSION_FILE_PATH, HttpResponse::ok(R"({"version": "2027.1.1"})"));
    bool window_open_during_box = false;
    // Set before the window opens, because the check starts by itself and its box may come at any
    // time after that. The window pointer is tested first, as it becomes null once the window is
    // deleted.
    on_box = [&](const RecordedBox&) { window_open_during_box = window && window->isVisible(); };
    open_window();

    ASSERT_TRUE(wait_until([&] { return !boxes.empty(); }));
    EXPECT_TRUE(window_open_during_box);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::warning);
    EXPECT_EQ(boxes[0].title, QString("Update erforderlich"));
    EXPECT_EQ(boxes[0].text, QString("Die Version 2027.1.1 ist seit dem %1 erforderlich.\n\n"
                                     "Bitte installieren Sie die aktuelle Version. Das Programm wird jetzt beendet.")
                                 .arg(QString::fromStdString(local_date_text(-5))));
    // Both pointers turn null by themselves when their objects are destroyed, so this waits for
    // the app to delete its own window after the box.
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(app.isNull());
}

TEST_F(WindowUpdate, messages_are_handled_in_posting_order_one_per_poll) {
    // Today's attempt date keeps the automatic check from reporting a result of its own, which
    // would add to the two statuses counted below.
    write_config(R"({"update_last_attempt_date": ")" + local_date_text() + R"("})");
    AlertApp& alert = open_window();
    QStringList statuses;
    QObject::connect(&alert, &AlertApp::status_changed, [&](const QString& status) { statuses << status; });

    UpdateState newer;
    newer.available_version = "2027.1.1";
    newer.days_remaining = 30;
    FetchResult result;
    result.new_count = 2;
    result.total_count = 7;
    ResultQueue& queue = AlertAppTestAccess::runs(alert).queue();
    // Both messages are posted before the event loop runs again, so they wait in the queue
    // together and only their order there decides which status comes first.
    queue.post({ResultKind::update, newer});
    queue.post({ResultKind::fetch_finished, FetchOutcome{result, {}}});

    ASSERT_TRUE(wait_until([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses,
              QStringList({QString::fromUtf8("Update 2027.1.1 verfügbar – noch 30 Tage bis zur Updatepflicht."),
                           "Fertig: 2 neue Artikel, 7 insgesamt, Themen gruppiert."}));
}

TEST_F(WindowUpdate, no_message_is_handled_while_a_box_is_open) {
    write_config(R"({"update_last_attempt_date": ")" + local_date_text() + R"("})");
    AlertApp& alert = open_window();
    QString status_after_waiting_in_box;
    // Runs in place of the open box. The wait keeps the event loop going, so the poll timer still
    // fires every 150 ms and would handle the second message if nothing held it back.
    on_box = [&](const RecordedBox&) {
        QTest::qWait(600);  // four poll intervals with the box open
        status_after_waiting_in_box = status();
    };
    UpdateState newer;
    newer.available_version = "2027.1.1";
    newer.days_remaining = 30;
    ResultQueue& queue = AlertAppTestAccess::runs(alert).queue();
    // The failure must be posted first: it opens the box, and the update behind it is the message
    // that has to wait.
    queue.post({ResultKind::fetch_failed, std::string("Der Speicher ist voll.")});
    queue.post({ResultKind::update, newer});

    // Seeing the update's status in the end shows that the message was held back and not dropped.
    ASSERT_TRUE(wait_until([&] { return status().startsWith("Update 2027.1.1"); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::error);
    EXPECT_EQ(boxes[0].title, QString("Abruf fehlgeschlagen"));
    EXPECT_EQ(boxes[0].text, QString("Der Speicher ist voll."));
    // This status belongs to the failure and was set before its box opened; the update's text here
    // would mean that a poll had handled the next message too early.
    EXPECT_EQ(status_after_waiting_in_box, QString("Fehler beim Abruf."));
}

}  // namespace
}  // namespace tessholm::test

// The window over a damaged config.json or data/articles.json: it says so in
// its status, keeps the files as they are until the user saves or fetches,
// and then keeps the old file beside the new one.
#include "sample_site.h"
#include "tessholm/json/json.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "window_fixture.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace tessholm::test {
namespace {
namespace fs = std::filesystem;

// The files in the folder whose name begins with the prefix.
std::vector<fs::path> files_starting_with(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

using WindowDamagedFiles = WindowTest;

TEST_F(WindowDamagedFiles, unusable_configuration_is_named_kept_and_replaced_only_by_saving) {
    struct Case {
        std::string content;
        QString status;
        QString field;  // what could be read of the feed list
        Json saved;     // the file after saving the field as it is
    };
    const std::string day = local_date_text(-3);
    const Case cases[] = {
        {"{\n  \"feed_urls\": [\"https://eins.example/feed.xml\"]\n  \"keywords\": []\n}",
         QString::fromUtf8(
             "config.json ist unbrauchbar (kein gültiges JSON in Zeile 3); die Datei bleibt unverändert."),
         "",
         {{"feed_urls", Json::array()}, {"keywords", DEFAULT_KEYWORDS}, {"request_timeout_seconds", 20}}},
        {R"({"eigen": 1, "feed_urls": ["https://eins.example/feed.xml"], "keywords": "Watt", )"
         R"("update_last_attempt_date": ")" +
             day + R"("})",
         QString::fromUtf8("config.json ist unbrauchbar (keywords ist keine Liste von Texten); die Datei bleibt "
                           "unverändert."),
         "https://eins.example/feed.xml",
         {{"eigen", 1},
          {"feed_urls", Json::array({"https://eins.example/feed.xml"})},
          {"keywords", DEFAULT_KEYWORDS},
          {"update_last_attempt_date", day},
          {"request_timeout_seconds", 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        for (const auto& old : files_starting_with(folder.path(), "config.json")) fs::remove(old);
        write_config(c.content);
        open_window();
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(feed_text().toPlainText(), c.field);

        // The update check cannot record anything, so it neither goes online nor writes.
        wait_for_first_update_check();
        EXPECT_EQ(update_server.request_count(), 0u);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(config_text(), c.content);

        QTest::mouseClick(&save_button(), Qt::LeftButton);
        auto kept = files_starting_with(folder.path(), "config.json.unbrauchbar-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_file(kept[0]), c.content);
        EXPECT_EQ(status(), QString::fromUtf8("Konfiguration gespeichert; die alte Datei liegt als %1 bereit.")
                                .arg(QString::fromStdString(kept[0].filename().string())));
        EXPECT_EQ(parse_json(config_text()).value_or(Json()), c.saved);
        EXPECT_EQ(read_config(folder.path()).problem, "");
        delete window.data();
    }
}

TEST_F(WindowDamagedFiles, fetch_run_over_a_damaged_store_names_the_kept_copy_in_the_status) {
    LoopbackHttpServer site;
    serve_sample_site(site);
    Json odd = record_to_json(make_record("Deich wird erhöht", "https://inselbote.example/deich", ""));
    odd.erase("error");
    struct Case {
        std::string store;
        QString notice;  // before the name of the copy
    };
    const Case cases[] = {
        {serialize_json(Json::array({odd})),
         "1 Eintrag des Artikelspeichers war unbrauchbar; die alte Datei liegt als "},
        {"{\"kein\": \"Speicher\"}",
         "Der Artikelspeicher war unbrauchbar (keine JSON-Liste); die alte Datei liegt als "},
        // What Notepad saves for an emptied file in UTF-8; the window loads it on opening.
        {"\xEF\xBB\xBF", "Der Artikelspeicher war unbrauchbar (die Datei ist leer); die alte Datei liegt als "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        fs::remove_all(folder / "data");
        write_file(store_path(folder.path()), c.store);
        open_window();
        wait_for_first_update_check();  // its status would take the place of the run's
        feed_text().setPlainText(QString::fromStdString(site.url("/feeds/hallig.rdf")));
        QTest::mouseClick(&fetch_button(), Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));

        auto kept = files_starting_with(folder / "data", "articles.json.unbrauchbar-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_file(kept[0]), c.store);
        EXPECT_EQ(status(), "Fertig: 2 neue Artikel, 2 insgesamt, Themen gruppiert. " + c.notice +
                                QString::fromStdString(kept[0].filename().string()) + " bereit.");
        delete window.data();
    }
}

}  // namespace
}  // namespace tessholm::test

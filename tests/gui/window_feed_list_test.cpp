// The feed field's lines checked before saving or fetching: addresses that
// are no http or https links are refused with their line numbers, repeats
// are saved once, Tab leaves the field, and closing with an edited list asks
// whether to save it.
#include "settings/feed_list_check.h"
#include "tessholm/json/json.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tessholm::test {
namespace {

// Pins the rules for the feed list in two layers: the first tests hand text straight to
// check_feed_list, the later ones type it into an open window and use its buttons, its close
// question and the Tab key. The direct tests compare the accepted addresses, the problem texts
// with their line numbers and the numbers of repeated lines. The window tests look at boxes,
// questions, status() and config_text(). Where status or configuration is compared, they first
// wait for the update check, because it can change both on its own.
TEST(FeedListCheck, names_each_line_that_is_no_feed_address) {
    struct Case {
        const char* line;
        const char* problem;  // nullptr: a feed address
    };
    const Case cases[] = {
        {"https://news.google.com/rss/search?q=Tessholm&hl=de&gl=DE&ceid=DE:de", nullptr},
        {"HTTP://Inselbote.example/feed.xml", nullptr},
        {"https://inselbote.example:8443/nachrichten/fähre.xml", nullptr},
        {"http://[::1]:8080/feed", nullptr},
        {"Tessholm Nachrichten", "kein Link"},
        {"inselbote.example/feed.xml", "kein Link"},
        {"Tessholm: Nachrichten", "kein Link"},
        {"mailto:redaktion@inselbote.example", "kein Link"},
        {"ftp://inselbote.example/feed.xml", "nur http- und https-Adressen"},
        {"file:///C:/Feeds/inselbote.xml", "nur http- und https-Adressen"},
        {"https:///feed.xml", "ohne Host"},
        {"https://:8080/feed.xml", "ohne Host"},
    };
    for (const Case& c : cases) {
        const FeedListCheck check = check_feed_list(QString::fromUtf8(c.line));
        if (c.problem) {
            EXPECT_TRUE(check.urls.empty()) << c.line;
            // The whole list is compared, so a second problem reported for the same line would
            // fail too.
            EXPECT_EQ(check.problems, QStringList(QString::fromUtf8("Zeile 1 ist keine gültige Feed-Adresse: ") +
                                                  QString::fromUtf8(c.problem)))
                << c.line;
        } else {
            // The address has to come back exactly as typed: the upper-case "HTTP" and the "ä" in
            // fähre.xml are neither lowered nor percent-encoded.
            EXPECT_EQ(check.urls, std::vector<std::string>{c.line});
            EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(' ').toStdString();
        }
    }
}

TEST(FeedListCheck, counts_lines_as_the_field_shows_them_and_keeps_each_feed_once) {
    const FeedListCheck check = check_feed_list(
        QString::fromUtf8(" https://eins.example/feed.xml \n\r\nkein Link\u2028https://zwei.example/feed.xml\n"
                          "https://eins.example/feed.xml#neu\nftp://drei.example/\nhttps://zwei.example/feed.xml"));
    // Order of first appearance, without the surrounding spaces.
    EXPECT_EQ(check.urls, (std::vector<std::string>{"https://eins.example/feed.xml", "https://zwei.example/feed.xml"}));
    EXPECT_EQ(check.problems, QStringList({QString::fromUtf8("Zeile 3 ist keine gültige Feed-Adresse: kein Link"),
                                           QString::fromUtf8("Zeile 6 ist keine gültige Feed-Adresse: nur http- und "
                                                             "https-Adressen")}));
    EXPECT_EQ(check.duplicate_lines, (std::vector<int>{5, 7}));
    EXPECT_EQ(duplicate_note({5, 7}), QString("Zeilen 5, 7 doppelt, nur einmal gespeichert."));
    EXPECT_EQ(duplicate_note({4}), QString("Zeile 4 doppelt, nur einmal gespeichert."));
}

using WindowFeedList = WindowTest;

TEST_F(WindowFeedList, a_list_with_a_bad_line_is_neither_saved_nor_fetched) {
    write_config(R"({"feed_urls": ["https://alt.example/feed.xml"]})");
    open_window();
    wait_for_first_update_check();
    const std::string before = config_text();
    const QString status_before = status();
    feed_text().setPlainText("https://eins.example/feed.xml\nkein Link\n\nhttps:///ohne-host.xml");
    // With no worker left over from opening the window, the zero counted after each click shows
    // that the click started none.
    ASSERT_TRUE(wait_until([&] { return AlertAppTestAccess::runs(*app).running_workers() == 0; }));

    // Saving and fetching must refuse the list in the same way, so both go through identical
    // checks; clearing boxes makes each click account for its own box.
    for (QPushButton* button : {&save_button(), &fetch_button()}) {
        boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(boxes.size(), 1u) << button->text().toStdString();
        EXPECT_EQ(boxes[0].kind, MessageBoxKind::warning);
        EXPECT_EQ(boxes[0].title, QString::fromUtf8("Ungültige Feed-Adresse"));
        EXPECT_EQ(boxes[0].text, QString::fromUtf8("Zeile 2 ist keine gültige Feed-Adresse: kein Link\n"
                                                   "Zeile 4 ist keine gültige Feed-Adresse: ohne Host\n\n"
                                                   "Die Feed-Liste wurde nicht gespeichert."));
        EXPECT_EQ(config_text(), before);
        EXPECT_EQ(status(), status_before);
        EXPECT_TRUE(fetch_button().isEnabled());
        EXPECT_EQ(AlertAppTestAccess::runs(*app).running_workers(), 0u);
    }
}

TEST_F(WindowFeedList, a_repeated_feed_is_saved_once_with_a_note) {
    open_window();
    wait_for_first_update_check();
    feed_text().setPlainText(
        "https://eins.example/feed.xml\nhttps://zwei.example/feed.xml\n\n"
        "  https://eins.example/feed.xml");
    QTest::mouseClick(&save_button(), Qt::LeftButton);

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(parse_json(config_text())->at("feed_urls"),
              Json::array({"https://eins.example/feed.xml", "https://zwei.example/feed.xml"}));
    EXPECT_EQ(status(), QString("Konfiguration gespeichert. Zeile 4 doppelt, nur einmal gespeichert."));
}

TEST_F(WindowFeedList, closing_with_an_edited_list_asks_whether_to_save_it) {
    struct Case {
        const char* field;  // at closing
        QuestionAnswer answer;
        bool asked;
        bool closes;
        const char* saved;  // the configuration's feed afterwards
    };
    // The first row differs from the saved list only in spaces and blank lines, so no question may
    // come. Its answer is cancel on purpose: if the question were asked after all, the window
    // would stay open and the row would fail.
    const Case cases[] = {
        {"  https://alt.example/feed.xml\n\n", QuestionAnswer::cancel, false, true, "https://alt.example/feed.xml"},
        {"https://neu.example/feed.xml", QuestionAnswer::accept, true, true, "https://neu.example/feed.xml"},
        {"https://neu.example/feed.xml", QuestionAnswer::discard, true, true, "https://alt.example/feed.xml"},
        {"https://neu.example/feed.xml", QuestionAnswer::cancel, true, false, "https://alt.example/feed.xml"},
        // Refused with its box: nothing is saved and the window stays.
        {"kein Link", QuestionAnswer::accept, true, false, "https://alt.example/feed.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(static_cast<int>(c.answer)));
        write_config(R"({"feed_urls": ["https://alt.example/feed.xml"]})");
        open_window();
        wait_for_first_update_check();
        questions.clear();
        boxes.clear();
        answer = c.answer;
        feed_text().setPlainText(QString::fromUtf8(c.field));

        // QWidget::close() returns false when the close event is refused, as after cancel or after
        // a list that could not be saved.
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(questions[0].title, QString("Feed-Liste speichern?"));
            EXPECT_EQ(questions[0].text,
                      QString::fromUtf8("Die Feed-Liste wurde geändert und noch nicht gespeichert."));
            EXPECT_EQ(
                QStringList({questions[0].accept_button, questions[0].discard_button, questions[0].cancel_button}),
                QStringList({"Speichern", "Verwerfen", "Abbrechen"}));
        }
        EXPECT_EQ(boxes.size(), std::string(c.field) == "kein Link" ? 1u : 0u);
        EXPECT_EQ(parse_json(config_text())->at("feed_urls"), Json::array({c.saved}));
        // After a refused close the window is still there, so it is deleted before the next round
        // opens its own.
        delete window.data();
    }
}

TEST_F(WindowFeedList, tab_moves_the_focus_on_and_types_no_tab) {
    open_window();
    // Qt gives keyboard focus only to widgets of the active window, so without this the wait for
    // hasFocus() below could run out.
    activate_window();
    const QString before = feed_text().toPlainText();
    feed_text().setFocus();
    ASSERT_TRUE(wait_until([&] { return feed_text().hasFocus(); }));

    QTest::keyClick(&feed_text(), Qt::Key_Tab);
    EXPECT_EQ(feed_text().toPlainText(), before);
    EXPECT_FALSE(feed_text().hasFocus());
    // The focus has to land on some widget, not merely leave the field.
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

}  // namespace
}  // namespace tessholm::test

// Nothing fails silently and the keyboard reaches everything: a link or the
// report that the browser cannot open is reported with its address; Enter,
// F5, Ctrl+F and the buttons' Alt letters.
#include "platform/desktop_services.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace tessholm::test {
namespace {

TEST(MessageBox, text_can_be_selected_and_is_never_read_as_markup) {
    // Tags and an ampersand together: with Qt's automatic text format this would be taken for rich
    // text, and the tags would vanish from the label.
    const QString text = "<b>https://inselbote.example/?a=1&b=2</b>";
    const auto box = make_message_box(nullptr, MessageBoxKind::warning, "Titel", text);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // This is the name Qt itself gives the text label inside a message box, so the check depends
    // on Qt's own naming.
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
}

// Adds one common starting point to the fixture: a single topic with two links, selected, and no
// link chosen in the list yet.
class WindowKeys : public WindowTest {
protected:
    // Opens the window over two articles of one topic and selects that topic.
    void open_with_topic_selected() {
        // Stored before the window opens, since the store is loaded at the start. The two
        // headlines are alike enough to be grouped into one topic although they come from
        // different sources.
        write_records({
            make_record("Neue Fähre für Tessholm startet im Frühjahr", "https://inselbote.example/faehre?id=7&x=1",
                        "2026-03-01T08:15:00+00:00", "Inselbote"),
            make_record("Neue Fähre für Tessholm: Starttermin im Frühjahr steht", "https://wattenpost.example/faehre",
                        "2026-02-28T07:00:00+00:00", "Wattenpost"),
        });
        open_window();
        // Checks the grouping the tests rely on: with two topics, the click below would select
        // only one article and the list would hold one link.
        ASSERT_EQ(table_rows(), 1);
        click_row(0);
        ASSERT_EQ(link_list().count(), 2);
    }
};

TEST_F(WindowKeys, a_link_or_report_the_browser_cannot_open_is_reported_with_its_address) {
    open_with_topic_selected();
    open_succeeds = false;

    QTest::mouseClick(&open_link_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    // The address has to arrive with its query intact; its "&" must be neither escaped nor taken
    // for a shortcut mark.
    const QString link = "https://inselbote.example/faehre?id=7&x=1";
    EXPECT_EQ(status(), QString::fromUtf8("Link konnte nicht geöffnet werden: ") + link);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::warning);
    EXPECT_EQ(boxes[0].title, QString::fromUtf8("Link konnte nicht geöffnet werden"));
    // Only the end is compared, which leaves the explanation free to change as long as the address
    // stands by itself after an empty line.
    EXPECT_TRUE(boxes[0].text.endsWith("\n\n" + link)) << boxes[0].text.toStdString();

    QTest::mouseClick(&report_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    // The path is shown in the platform's own style, with backslashes on Windows, so the expected
    // text is converted the same way.
    const QString report = QDir::toNativeSeparators(QString::fromStdString((folder / "report.html").string()));
    EXPECT_EQ(status(), QString::fromUtf8("Bericht konnte nicht geöffnet werden: ") + report);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, QString::fromUtf8("Bericht konnte nicht geöffnet werden"));
    EXPECT_TRUE(boxes[1].text.endsWith("\n\n" + report)) << boxes[1].text.toStdString();

    // A browser that starts says nothing.
    open_succeeds = true;
    // The attempt is counted, 2 + 1 = 3, while the boxes stay at 2.
    QTest::mouseClick(&open_link_button(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(WindowKeys, enter_opens_the_selected_link_from_the_table_and_from_the_link_list) {
    open_with_topic_selected();
    // Without an active window setFocus() would not give the table the keyboard focus.
    activate_window();

    table().setFocus();
    QTest::keyClick(&table(), Qt::Key_Return);  // no link selected yet: the first
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://inselbote.example/faehre?id=7&x=1"));

    link_list().setFocus();
    // Row 1 is the second link, so this shows that Enter follows the selection and does not simply
    // open the first link again.
    link_list().setCurrentRow(1);
    QTest::keyClick(&link_list(), Qt::Key_Enter);  // the keypad's Enter
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl("https://wattenpost.example/faehre"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowKeys, f5_fetches_ctrl_f_searches_and_alt_letters_press_the_buttons) {
    open_window();
    // Lets the automatic check finish first, so that it does not overlap with the saving and
    // fetching below.
    wait_for_first_update_check();
    activate_window();
    // The fixture's server has no route for this path, so the fetch stays on this computer and
    // brings no articles.
    feed_text().setPlainText(QString::fromStdString(update_server.url("/kein-feed.xml")));

    QTest::keyClick(&table(), Qt::Key_K, Qt::AltModifier);  // the button shows its press, then clicks
    EXPECT_TRUE(wait_until([&] { return status() == QString("Konfiguration gespeichert."); }, std::chrono::seconds(2)));

    QTest::keyClick(&table(), Qt::Key_F, Qt::ControlModifier);
    auto* search_field = window->findChild<QLineEdit*>("search_field");
    // Qt reports a focus widget only while one of the application's windows is active, which
    // activate_window() has made sure of.
    EXPECT_EQ(QApplication::focusWidget(), search_field);
    QTest::keyClicks(search_field, "Faehre");
    QTest::keyClick(search_field, Qt::Key_Escape);
    // Escape empties the field but leaves the focus in it, so the F5 below is sent from a text
    // field and shows that the shortcut works there too.
    EXPECT_EQ(search_field->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), search_field);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // Read straight after the key with no waiting between, so the message and the disabled button
    // must be set while the key is handled, not when the fetch reports back.
    EXPECT_EQ(status(), QString("Feeds werden abgerufen und neue Artikel werden bewertet ..."));
    EXPECT_FALSE(fetch_button().isEnabled());
    // The button comes back when the fetch is over; a fetch may take longer than the usual 20
    // seconds, hence the wider limit.
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tessholm::test

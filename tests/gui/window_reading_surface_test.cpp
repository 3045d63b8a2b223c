// The window as a reader meets it on the screens people have: whole
// headlines at the first size, room for the detail text, the window inside
// the screen, the focus in the table, the feed list folded once saved, and
// the status line that never cuts silently.
#include "parts/elided_label.h"
#include "settings/feed_group.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/read_state.h"
#include "topics/topic_table_columns.h"
#include "window/window_size.h"
#include "window_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <filesystem>

namespace tessholm::test {
namespace {

// Google News headlines as they come, with their publisher: 70 to 90 characters.
const char* const HEADLINES[] = {
    "Neue Fähre für Tessholm: Reederei nennt Starttermin für den Sommer - NDR",
    "Sturmflut-Warnung für die Nordseeinseln: Fährverkehr nach Tessholm eingestellt - Spiegel",
    "Tessholmer Gemeinderat beschließt neuen Hafenplan trotz Protesten der Fischer - Inselbote",
    "Kurtaxe auf Tessholm steigt: Gäste zahlen ab März drei Euro pro Nacht - Kieler Nachrichten",
    "Wattwanderung zu den Seehundbänken: Nationalpark erweitert das Angebot - shz.de",
    "Inselmuseum Tessholm zeigt Geschichte der Seefahrt in neuer Dauerausstellung - NWZ",
    "Hallig Lüttwarf bekommt höheren Deich: Bauarbeiten beginnen im Frühjahr - Wattenpost",
    "Konzert am Strand von Tessholm zum Jahresende lockt Tausende Besucher an - Inselradio",
    "Windpark vor Tessholm: Betreiber legt geänderte Pläne für die Kabeltrasse vor - taz",
    "Rettungsschwimmer gesucht: DLRG wirbt um Nachwuchs für die Strände der Insel - Zeit",
    "Schulneubau auf Tessholm verzögert sich um ein Jahr, Eltern fordern Übergangslösung - NDR",
    "Seenotretter aus Tessholm bergen Segler bei Windstärke neun aus der Nordsee - Welt",
};

// One record per headline, each with its own address and a date one day later than the last, so
// the last headline in the list is the newest.
std::vector<ArticleRecord> realistic_store() {
    std::vector<ArticleRecord> records;
    int day = 1;
    for (const char* headline : HEADLINES) {
        const std::string url = "https://nachrichten.example/" + std::to_string(day);
        // The day is padded to two digits to keep the date valid: 3 becomes 2026-12-03, 12 stays
        // 2026-12-12.
        records.push_back(make_record(
            headline, url, "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T09:00:00+00:00"));
        ++day;
    }
    return records;
}

// Null when the platform of the test run has no screen of that name; open_on() turns this into a
// failure that tells the name.
QScreen* screen_named(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

class WindowReadingSurface : public WindowTest {
protected:
    // Does by hand what open_window() does elsewhere, because the screen has to be set before the
    // application is built on the window and picks its size.
    void open_on(const QString& screen_name) {
        QScreen* screen = screen_named(screen_name);
        ASSERT_NE(screen, nullptr) << screen_name.toStdString();
        window = new QMainWindow;
        window->setScreen(screen);
        app = new AlertApp(window, window_options(update_server));
        wait_for_table();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Gives late layout and resize events time to arrive, so that sizes are measured when they
        // have settled.
        QTest::qWait(50);
    }
};

TEST_F(WindowReadingSurface, whole_headlines_and_readable_detail_lines_on_every_screen) {
    write_config(R"({"feed_urls": ["https://news.google.com/rss/search?q=Tessholm&hl=de&gl=DE&ceid=DE:de"]})");
    write_records(realistic_store());
    struct Case {
        const char* screen;
        int rows;
    };
    // The least number of whole rows the table must show on the named screen at its first size.
    const Case cases[] = {{"Bildschirm", 18}, {"Laptop", 14}, {"Laptop150", 10}, {"Schirm200", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        open_on(c.screen);
        QTreeView& table = this->table();
        QFont bold = table.font();
        // Unread rows are bold and bold type is wider. The rows here count as read, since no read
        // state was written, so the width is worked out instead of read off the table.
        bold.setBold(true);
        int longest = 0;
        for (const char* headline : HEADLINES)
            longest = std::max(longest, QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(headline)));
        const int headline = 6;
        const int text_room = table.columnWidth(headline) - 2 * 4;  // the cell's margins
        EXPECT_GE(text_room, longest);
        // The division drops a row cut off at the bottom: 359 pixels at 20 a row count as 17, not
        // 18.
        EXPECT_GE(table.viewport()->height() / table.sizeHintForRow(0), c.rows);
        const QString line = QStringLiteral("Die Gemeinde rechnet im Sommer mit mehr Gästen");
        // The sample line has 46 characters, so 45/46 of its width is room for about 45.
        // Multiplying first keeps the integer division from losing more than a pixel: 460 gives
        // 450.
        EXPECT_GE(detail().viewport()->width() - 2 * 14,
                  QFontMetrics(detail().font()).horizontalAdvance(line) * 45 / 46);
        // The frame includes the title bar, and the available area leaves out panels and task
        // bars, so no edge of the window may be hidden.
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
        delete window.data();
    }
}

TEST_F(WindowReadingSurface, a_saved_feed_list_folds_away_and_the_keys_go_to_the_table) {
    write_records(realistic_store());
    // An empty state differs from a missing one: with no file the whole store would count as read,
    // and no unread article would be left to test with.
    save_read_state(folder.path(), {});  // nothing read yet
    // Tells whether the summary stands in place of the list, and on each call checks that the text
    // field and the heading are shown exactly when the summary is not.
    const auto folded = [&] {
        const bool summary = window->findChild<QPushButton*>("feed_summary_button")->isVisible();
        EXPECT_EQ(feed_text().isVisible(), !summary);
        EXPECT_EQ(window->findChild<QWidget*>("heading_block")->isVisible(), !summary);
        return summary;
    };
    // Open at a first start, with an empty list and with one that is no feed list.
    for (const char* config : {"", R"({"feed_urls": []})", R"({"feed_urls": ["kein Link"]})"}) {
        SCOPED_TRACE(config);
        std::filesystem::remove(folder / "config.json");
        // The empty string stands for no file at all, which is a first start; the removal above
        // clears what the round before wrote.
        if (*config) write_config(config);
        open_window();
        EXPECT_FALSE(folded());
        delete window.data();
    }

    write_config(R"({"feed_urls": ["https://news.google.com/rss/search?q=Tessholm+Hafen&hl=de",)"
                 R"( "https://www.inselbote.example/feed.xml"]})");
    open_window();
    activate_window();
    EXPECT_TRUE(folded());
    auto& summary = *window->findChild<QPushButton*>("feed_summary_button");
    // Compares the first two lines of the tool tip, where the full addresses stand; further lines
    // may follow.
    EXPECT_EQ(
        summary.toolTip().section('\n', 0, 1),
        QString("https://news.google.com/rss/search?q=Tessholm+Hafen&hl=de\nhttps://www.inselbote.example/feed.xml"));
    EXPECT_EQ(feed_names({"https://news.google.com/rss/search?q=Tessholm+Hafen&hl=de",
                          "https://www.inselbote.example/feed.xml"}),
              QString("Google News: Tessholm Hafen · inselbote.example/feed.xml"));
    // The table has the keys, its first row is current, and nothing is read.
    EXPECT_EQ(QApplication::focusWidget(), &table());
    EXPECT_EQ(table().currentIndex().row(), 0);
    // Current but not selected: selecting marks a topic read, so opening the window must not
    // select.
    EXPECT_EQ(selected_row(), -1);
    const std::size_t unread = AlertAppTestAccess::topic_board(*app).unread_article_count();
    // End moves to the last row and selects it. The total falls by exactly one because that topic
    // holds a single article.
    QTest::keyClick(&table(), Qt::Key_End);
    EXPECT_EQ(AlertAppTestAccess::topic_board(*app).unread_article_count(), unread - 1);

    // A click opens the list for editing; saving folds it again.
    QTest::mouseClick(&summary, Qt::LeftButton);
    EXPECT_FALSE(folded());
    EXPECT_EQ(QApplication::focusWidget(), &feed_text());
    feed_text().setPlainText("https://wattenpost.example/rss");
    QTest::mouseClick(&save_button(), Qt::LeftButton);
    EXPECT_TRUE(folded());
    // The summary names the list just saved, not the one the window was opened with.
    EXPECT_TRUE(summary.text().contains("wattenpost.example/rss"));
    // A list that is refused stays open.
    QTest::mouseClick(&summary, Qt::LeftButton);
    feed_text().setPlainText("kein Link");
    QTest::mouseClick(&save_button(), Qt::LeftButton);
    // Folding would hide the very text the user has to correct.
    EXPECT_FALSE(folded());
}

TEST_F(WindowReadingSurface, a_status_too_long_for_its_line_ends_in_an_ellipsis_and_shows_whole_as_tool_tip) {
    write_config(R"({"feed_urls": ["https://eins.example/feed.xml"]})");
    open_window();
    // Narrow enough that the long message below cannot fit on its line.
    window->resize(860, 580);
    QTest::qWait(50);
    // Casting to a reference throws if the status label is of another type, so the test fails here
    // and not at a later call.
    auto& line = dynamic_cast<ElidedLabel&>(status_label());
    // Saving a list with a repeated line says so at length.
    QTest::mouseClick(window->findChild<QPushButton*>("feed_summary_button"), Qt::LeftButton);
    feed_text().setPlainText("https://eins.example/feed.xml\nhttps://eins.example/feed.xml");
    QTest::mouseClick(&save_button(), Qt::LeftButton);
    // status() gives the message uncut, while shown_text() gives what is painted; the checks below
    // compare the two.
    const QString whole = status();
    ASSERT_TRUE(whole.startsWith("Konfiguration gespeichert. Zeile 2")) << whole.toStdString();
    EXPECT_TRUE(line.shown_text().endsWith(QString::fromUtf8("…"))) << line.shown_text().toStdString();
    // The shortened text, ellipsis included, must itself fit, or it would be cut off a second
    // time.
    EXPECT_LE(line.fontMetrics().horizontalAdvance(line.shown_text()), line.contentsRect().width());
    EXPECT_EQ(line.toolTip(), whole);
    // Wide enough, it shows whole and needs no tool tip.
    window->resize(1800, 700);
    // The label shortens its text by its width, so the new layout has to be in place before it is
    // asked.
    QTest::qWait(50);
    EXPECT_EQ(line.shown_text(), whole);
    EXPECT_TRUE(line.toolTip().isEmpty());
}

// The rightmost pixel of text in the rectangle of the image (dark on a light ground); -1 for none.
int ink_end(const QImage& image, const QRect& area) {
    // Goes column by column from the right and stops at the first dark pixel. Lightness runs from
    // 0 to 255, and the pale edge pixels of smoothed letters stay above the limit, so the result
    // can lie slightly left of the true end.
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixelColor(x, y).lightness() < 100) return x;
    return -1;
}

TEST_F(WindowReadingSurface, the_bold_of_an_alerts_headline_shows_as_type_never_as_tags) {
    const std::string alerts_title = "Fähren nach <b>Tessholm</b> fallen wegen Sturm aus";
    const QString plain = QString::fromUtf8("Fähren nach Tessholm fallen wegen Sturm aus");
    ArticleRecord alert = make_record(alerts_title, "https://inselbote.example/faehren", "2026-12-02T08:00:00+00:00");
    write_records({alert, make_record("Kurtaxe steigt im Sommer", "https://wattenpost.example/kurtaxe",
                                      "2026-12-01T08:00:00+00:00")});
    // Kurtaxe is left out and so stays unread; it is the row below and is not measured.
    save_read_state(folder.path(), {alert.record_id});  // a read row: its text is not bold
    write_config(R"({"feed_urls": ["https://eins.example/feed.xml"]})");
    open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const int headline = 6;
    ASSERT_EQ(cell(0, headline), plain);
    EXPECT_EQ(table().model()->index(0, headline).data(Qt::ToolTipRole).toString(), plain);

    // Drawn in runs: the bold word as wide as bold type makes it.
    const QRect area = table().visualRect(table().model()->index(0, headline));
    const QFont regular = table().font();
    QFont bold = regular;
    bold.setBold(true);
    // Left edge, the margin the style keeps before the text, then three runs measured each in its
    // own type: regular, bold, regular.
    const int expected_end = area.left() + table().style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 +
                             QFontMetrics(regular).horizontalAdvance(QString::fromUtf8("Fähren nach ")) +
                             QFontMetrics(bold).horizontalAdvance("Tessholm") +
                             QFontMetrics(regular).horizontalAdvance(" fallen wegen Sturm aus");
    // Where the text would end if the word were drawn in regular type.
    const int all_regular_end = expected_end - QFontMetrics(bold).horizontalAdvance("Tessholm") +
                                QFontMetrics(regular).horizontalAdvance("Tessholm");
    // The two ends must lie further apart than the tolerance of 3 used below, or the picture could
    // not tell bold from regular.
    ASSERT_GT(expected_end - all_regular_end, 3);
    const QImage shown = table().viewport()->grab().toImage();
    EXPECT_NEAR(ink_end(shown, area), expected_end, 3);

    // The search finds the words as they read.
    auto& search = *window->findChild<QLineEdit*>("search_field");
    // In the stored title a tag stands between these two words, so a search in the raw text would
    // find nothing.
    search.setText("nach Tessholm");
    EXPECT_EQ(table_rows(), 1);
    search.clear();

    // The detail view sets the word in bold; the link list shows the words alone.
    click_row(0);
    EXPECT_FALSE(detail().toPlainText().contains("<b>")) << detail().toPlainText().toStdString();
    bool bold_word = false;
    // Goes through the paragraphs and, within each, the runs of equal format. Bold type makes the
    // word a run of its own; comparing the paragraph with the headline keeps the word's other
    // appearances out.
    for (QTextBlock block = detail().document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().text() == "Tessholm" && block.text() == plain)
                bold_word = fragment.fragment().charFormat().fontWeight() == QFont::Bold;
    EXPECT_TRUE(bold_word);
    ASSERT_EQ(link_list().count(), 1);
    // Just the end is compared; what stands before the dash is not the subject here.
    EXPECT_TRUE(link_list().item(0)->text().endsWith(" - " + plain));
    // The store keeps the title as it came.
    EXPECT_EQ(load_records(folder.path())[0].title, alerts_title);
}

}  // namespace
}  // namespace tessholm::test

// The read state in the window: which topics hold unread articles (NEU, the
// count in Neu, bold rows), marking them read by selecting, by the row's
// menu and all at once, the "Nur ungelesene" filter, and data/read_state.json
// across a restart, a run, a damaged file and a failed write.
#include "sample_site.h"
#include "tessholm/json/json.h"
#include "tessholm/store/read_state.h"
#include "topics/topic_view.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

namespace tessholm::test {
namespace {
namespace fs = std::filesystem;

// Opens the real window over a folder of prepared files and compares what the table shows with the
// counts of the topic board and the ids saved on disk. A test writes its records, and mostly a
// read state, before the window opens, because the state is taken from the folder at that point.
// It then acts by mouse, key or menu action and reads the rows back as short strings through
// shown_state(). Deleting the window ends a session, after which the file is loaded afresh or a
// second window is opened on the same folder. The dates in RECORDS fix the row numbers used
// throughout: Deich is row 0, Fähre with its two reports row 1, Kurtaxe row 2.
const QString READ = "BEREITS BEKANNT";
// Looked up by field, so the tests follow when columns move; the status column is the exception
// and is addressed as 0.
const int NEW_COUNT = topic_column(TopicField::new_count);
const int HEADLINE = topic_column(TopicField::title);
const QString UNREAD = "NEU";

// Three topics, newest first in the table: Deich, Fähre, Kurtaxe.
const std::vector<ArticleRecord> RECORDS = {
    make_record("Deicherhöhung am Nordstrand beginnt", "https://wattenpost.example/deich", "2026-03-03T08:00:00+00:00"),
    make_record("Sturmflut legt Fährverkehr zum Hafen lahm", "https://wattenpost.example/faehre",
                "2026-03-02T08:00:00+00:00"),
    make_record("Sturmflut: Fährverkehr zum Hafen ruht", "https://inselbote.example/faehre",
                "2026-03-02T07:00:00+00:00"),
    make_record("Kurtaxe steigt im Sommer", "https://wattenpost.example/kurtaxe", "2026-03-01T08:00:00+00:00"),
};

// The style may shade a highlight a little.
bool looks_alike(const QColor& a, const QColor& b) {
    // The differences of the three channels are added up: 3, 4 and 4 make 11 and still pass, 4, 4
    // and 4 make 12 and fail. Alpha is not compared.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
}

// Helpers for seeding the folder, reading the table back and working the row menu. Widgets are
// found by object name, so a name changed in the window has to be changed here as well.
class WindowReadState : public WindowTest {
protected:
    // The store, of which only the Deich article has been read.
    void write_store_with_deich_read() {
        write_records(RECORDS);
        // Three of the four records stay unread, which gives the starting counts 0, 2 and 1. Call
        // this before the window opens.
        save_read_state(folder.path(), {RECORDS[0].record_id});
    }

    // Status and Neu of each row and whether it is bold, from top to bottom.
    QStringList shown_state() const {
        QStringList rows;
        for (int row = 0; row < table_rows(); ++row) {
            // The font is read from the status cell and stands for the whole row. A cell that
            // offers no font gives an empty variant, which turns into the default font.
            const bool bold = table().model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
            // An unread topic with two new articles reads "NEU 2 fett", a read one "BEREITS
            // BEKANNT 0", so one list comparison covers status, count and type.
            rows << cell(row, 0) + " " + cell(row, NEW_COUNT) + (bold ? " fett" : "");
        }
        return rows;
    }

    QCheckBox& unread_only_box() const { return *window->findChild<QCheckBox*>("unread_only_box"); }

    // Right-clicks the row as a user does and gives the menu that opens.
    QMenu& open_row_menu(int row) {
        const QPoint point = table().visualRect(table().model()->index(row, 0)).center();
        // QTest sends just the press and release to the viewport, so the context menu event that a
        // desktop would add is sent by hand afterwards.
        QTest::mouseClick(table().viewport(), Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table().viewport()->mapToGlobal(point));
        // sendEvent returns once the event is handled, so the menu must open without blocking;
        // open_menu() then finds it on screen.
        QApplication::sendEvent(table().viewport(), &event);
        return open_menu();
    }

    QMenu& open_menu() const {
        // A closed menu may still be a child of the window, so being visible decides, not merely
        // existing.
        for (QMenu* menu : window->findChildren<QMenu*>("topic_menu"))
            if (menu->isVisible()) return *menu;
        // A reference cannot stand for "none"; the exception fails the test with a readable reason
        // instead.
        throw std::logic_error("Kein Kontextmenü offen");
    }

    // Finds the action among the menu's children, so the actions must be owned by the menu they
    // appear in.
    static QAction& action(QMenu& menu, const char* name) { return *menu.findChild<QAction*>(name); }

    std::unordered_set<std::string> read_ids_in_file() const {
        // Reads from the folder, not from the running window, and gives a set, so the order of the
        // ids in the file has no influence on a comparison.
        auto ids = load_read_state(folder.path(), {}).read_ids;
        return ids;
    }
};

TEST_F(WindowReadState, selecting_marks_a_topic_read_and_the_state_survives_a_restart) {
    write_store_with_deich_read();
    AlertApp& alert = open_window();
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", UNREAD + " 2 fett", UNREAD + " 1 fett"}));
    // Created after the window has loaded, so that signals sent while opening are not counted
    // below.
    QSignalSpy unread_counts(&alert, &AlertApp::unread_count_changed);

    click_row(1);
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", READ + " 0", UNREAD + " 1 fett"}));
    // One signal for the whole topic, although two articles changed. What remains unread is
    // Kurtaxe's single article, hence the 1.
    ASSERT_EQ(unread_counts.size(), 1);
    EXPECT_EQ(unread_counts[0][0].toInt(), 1);
    // The detail text counts what was unread when the topic was chosen.
    EXPECT_TRUE(detail().toPlainText().contains("2 Beiträge  \u2022  2 neu"));

    // Ends the first session before the file is read, so that anything written as late as closing
    // is included.
    delete window.data();
    // The file keeps ids of articles, not of topics: one click on Fähre added both of its records
    // to Deich's.
    EXPECT_EQ(read_ids_in_file(),
              std::unordered_set<std::string>({RECORDS[0].record_id, RECORDS[1].record_id, RECORDS[2].record_id}));
    open_window();
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", READ + " 0", UNREAD + " 1 fett"}));
}

TEST_F(WindowReadState, unread_counts_are_the_boards_own_and_leave_the_runs_new_counts_alone) {
    write_store_with_deich_read();
    AlertApp& alert = open_window();
    // A reference to the live board, so the checks after the click see its new counts without
    // fetching it again.
    const TopicBoard& board = AlertAppTestAccess::topic_board(alert);
    ASSERT_EQ(board.topics().size(), 3u);
    // The counts run parallel to topics(), which here is also the order of the rows: Deich 0,
    // Fähre 2, Kurtaxe 1.
    EXPECT_EQ(board.unread_counts(), (std::vector<std::size_t>{0, 2, 1}));
    // Opened without a run: no topic holds an article new in a run.
    for (const TopicGroup& topic : board.topics()) EXPECT_EQ(topic.new_article_count, 0) << topic.label;

    click_row(2);
    EXPECT_EQ(board.unread_counts(), (std::vector<std::size_t>{0, 2, 0}));
    for (const TopicGroup& topic : board.topics()) EXPECT_EQ(topic.new_article_count, 0) << topic.label;
}

TEST_F(WindowReadState, a_missing_state_counts_the_store_as_read_and_what_a_run_adds_is_unread) {
    LoopbackHttpServer site;
    serve_sample_site(site);
    write_records({RECORDS[3]});
    open_window();
    EXPECT_EQ(shown_state(), QStringList({READ + " 0"}));
    // Nobody has clicked and the window is still open, so opening alone has saved the stored
    // article as read. Without that, a later start could not tell old articles from new ones.
    EXPECT_EQ(read_ids_in_file(), std::unordered_set<std::string>({RECORDS[3].record_id}));
    // The update check of the start is waited for first, so that it does not run beside the fetch.
    wait_for_first_update_check();

    feed_text().setPlainText(QString::fromStdString(site.url("/feeds/inselbote.atom")));
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    // The button is disabled during a run, and its return marks the end. This needs the click to
    // disable it before mouseClick returns, or the wait would be over at once.
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));
    // Without a second row the loop would see Kurtaxe alone and prove nothing about fetched
    // articles.
    ASSERT_GT(table_rows(), 1);
    std::size_t unread_articles = 0;
    for (int row = 0; row < table_rows(); ++row) {
        // Recognised by its headline, because its row depends on the dates of the fetched
        // articles.
        const bool kurtaxe = cell(row, HEADLINE) == QString::fromStdString(RECORDS[3].title);
        EXPECT_EQ(cell(row, 0), kurtaxe ? READ : UNREAD) << row;
        unread_articles += cell(row, NEW_COUNT).toULongLong();
    }
    // The total of the board must equal the sum of the counts the rows show.
    EXPECT_EQ(AlertAppTestAccess::topic_board(*app).unread_article_count(), unread_articles);

    // A second run that finds nothing new leaves them unread.
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));
    // The run's own list of new records is empty now, yet the unread total stays: unread lasts
    // until the user marks it, new lasts for one run.
    EXPECT_TRUE(AlertAppTestAccess::runs(*app).new_record_ids().empty());
    EXPECT_EQ(AlertAppTestAccess::topic_board(*app).unread_article_count(), unread_articles);
}

TEST_F(WindowReadState, the_row_menu_marks_read_and_unread_and_opens_the_report) {
    write_store_with_deich_read();
    open_window();

    struct Case {
        int row;
        bool can_mark_read;  // otherwise only unread
        const char* chosen;
        QStringList state_after;
    };
    // The cases share one window and build on each other: the first turns 0, 2, 1 into 0, 2, 0,
    // and the second starts from there and ends at 1, 2, 0. Their order matters.
    const Case cases[] = {
        {2, true, "mark_read_action", {READ + " 0", UNREAD + " 2 fett", READ + " 0"}},
        {0, false, "mark_unread_action", {UNREAD + " 1 fett", UNREAD + " 2 fett", READ + " 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        QMenu& menu = open_row_menu(c.row);
        EXPECT_EQ(selected_row(), -1);  // the right click selects nothing
        // but shows the row it acts on highlighted, and that row alone.
        const QImage shown = table().viewport()->grab().toImage();
        const QColor highlight = table().palette().color(QPalette::Active, QPalette::Highlight);
        // One pixel near the right edge of the headline cell stands for the ground of the row,
        // away from where the text begins.
        const auto row_colour = [&](int row) {
            const QRect cell = table().visualRect(table().model()->index(row, HEADLINE));
            return shown.pixelColor(cell.right() - 3 * shown.devicePixelRatio(), cell.center().y());
        };
        EXPECT_TRUE(looks_alike(row_colour(c.row), highlight));
        // Any other row will do for comparison: row 0 for the case on row 2, row 1 for the case on
        // row 0.
        EXPECT_FALSE(looks_alike(row_colour(c.row == 0 ? 1 : 0), highlight));
        // The topics used here are wholly read or wholly unread, so exactly one of the two actions
        // is on offer.
        EXPECT_EQ(action(menu, "mark_read_action").isEnabled(), c.can_mark_read);
        EXPECT_EQ(action(menu, "mark_unread_action").isEnabled(), !c.can_mark_read);
        action(menu, c.chosen).trigger();
        // Triggering an action from code does not close the menu. Left open, it could be the one
        // open_menu() finds next time.
        menu.close();
        EXPECT_EQ(shown_state(), c.state_after);
        // Taken from a fresh picture, since the earlier one shows the row while its menu was open:
        // the highlight must go when the menu closes.
        EXPECT_FALSE(
            looks_alike(table().viewport()->grab().toImage().pixelColor(
                            table().visualRect(table().model()->index(c.row, HEADLINE)).topRight() + QPoint(-3, 3)),
                        table().palette().color(QPalette::Active, QPalette::Highlight)));
    }

    // The menu key opens the current row's menu.
    click_row(2);
    // A key press has no place in the table, so the position is empty and the event goes to the
    // table itself; the current row must decide.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, {}, table().mapToGlobal(QPoint()));
    QApplication::sendEvent(&table(), &key);
    QMenu& by_key = open_menu();
    EXPECT_FALSE(action(by_key, "mark_read_action").isEnabled());
    action(by_key, "mark_unread_action").trigger();
    by_key.close();
    // Kurtaxe is unread again although it is still the chosen row: marking by menu wins over
    // having been selected.
    EXPECT_EQ(shown_state(), QStringList({UNREAD + " 1 fett", UNREAD + " 2 fett", UNREAD + " 1 fett"}));

    QMenu& third = open_row_menu(1);
    action(third, "open_report_action").trigger();
    third.close();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString((folder / "report.html").string())));
}

// The Google News search and a Google Alert name the same report: two records
// of one page, shown, counted, linked, read and unread as one article.
TEST_F(WindowReadState, an_article_reached_through_two_feed_links_is_one_entry_read_and_unread_together) {
    ArticleRecord news = make_record("Fähren nach Tessholm fallen wegen Sturm aus",
                                     "https://news.google.com/rss/articles/CBMiFaehren", "2026-03-02T08:00:00+00:00");
    ArticleRecord alert = make_record("<b>Tessholm</b>: Fähren fallen wegen Sturm aus",
                                      "https://www.google.com/url?rct=j&url=https://inselbote.example/faehren",
                                      "2026-03-02T08:05:00+00:00", "inselbote.example");
    // The addresses of the two records differ; the shared final address is what makes them one
    // article.
    news.final_url = alert.final_url = "https://inselbote.example/faehren";
    // The later fetch leaves the news record as the first of the two, and its title is the
    // headline expected below.
    alert.fetched_at = "2026-03-02T11:00:00+00:00";  // the Alert came later
    write_records({news, alert, RECORDS[3]});
    save_read_state(folder.path(), {RECORDS[3].record_id});
    open_window();
    const int articles = topic_column(TopicField::article_count);
    // One unread article, not two, for the pair.
    EXPECT_EQ(shown_state(), QStringList({UNREAD + " 1 fett", READ + " 0"}));
    EXPECT_EQ(cell(0, articles), "1");
    EXPECT_EQ(cell(0, HEADLINE), QString::fromStdString(news.title));

    click_row(0);
    EXPECT_EQ(link_list().count(), 1);
    EXPECT_TRUE(detail().toPlainText().contains("1 Beiträge  \u2022  1 neu"));
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", READ + " 0"}));
    delete window.data();
    // One click saves the ids of both records, so the article stays read whichever of them is
    // looked at later.
    EXPECT_EQ(read_ids_in_file(),
              std::unordered_set<std::string>({news.record_id, alert.record_id, RECORDS[3].record_id}));

    open_window();
    QMenu& menu = open_row_menu(0);
    action(menu, "mark_unread_action").trigger();
    menu.close();
    EXPECT_EQ(shown_state(), QStringList({UNREAD + " 1 fett", READ + " 0"}));
    delete window.data();
    // Marking unread takes both ids out again. If one stayed behind, the article would count as
    // read at the next start.
    EXPECT_EQ(read_ids_in_file(), std::unordered_set<std::string>({RECORDS[3].record_id}));

    // Read through the other link is read.
    save_read_state(folder.path(), {alert.record_id});
    open_window();
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", UNREAD + " 1 fett"}));
}

TEST_F(WindowReadState, everything_is_marked_read_by_the_button_and_by_ctrl_r_and_taken_back) {
    const QStringList at_start = {READ + " 0", UNREAD + " 2 fett", UNREAD + " 1 fett"};
    const QStringList all_read = {READ + " 0", READ + " 0", READ + " 0"};
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key);
        // Seeds the folder again for each way of marking, because the round before ends with
        // everything read.
        write_store_with_deich_read();
        open_window();
        // Shortcuts reach just the active window, so Ctrl+R and Ctrl+Z depend on this.
        activate_window();
        auto* undo = window->findChild<QPushButton*>("undo_button");
        ASSERT_NE(undo, nullptr);
        // Looks the button up at each call, because the window is replaced within the round and a
        // kept pointer would dangle.
        const auto mark_all = [&] {
            if (by_key) QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
            else QTest::mouseClick(window->findChild<QPushButton*>("mark_all_read_button"), Qt::LeftButton);
        };
        mark_all();
        EXPECT_EQ(shown_state(), all_read);
        EXPECT_EQ(AlertAppTestAccess::topic_board(*app).unread_article_count(), 0u);
        // Counts the topics that changed: Fähre and Kurtaxe, not their three articles and not
        // Deich, which was read already.
        EXPECT_EQ(status(), QString("2 Themen als gelesen markiert."));
        EXPECT_TRUE(undo->isVisible());

        // Taken back: what was unread is unread again, Deich stays read.
        if (by_key) QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        else QTest::mouseClick(undo, Qt::LeftButton);
        EXPECT_EQ(shown_state(), at_start);
        EXPECT_EQ(status(), QString("Rückgängig gemacht: 2 Themen wieder ungelesen."));
        EXPECT_FALSE(undo->isVisible());
        // Once only: a second undo changes nothing.
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown_state(), at_start);
        delete window.data();
        // The undo has reached the file as well: Deich's id alone is left of the four.
        EXPECT_EQ(read_ids_in_file().size(), 1u);

        // A new message takes the offer away; the marking stays.
        open_window();
        mark_all();
        QTest::mouseClick(&save_button(), Qt::LeftButton);
        EXPECT_FALSE(window->findChild<QPushButton*>("undo_button")->isVisible());
        delete window.data();
        // All four ids are saved: losing the offer to undo does not undo the marking.
        EXPECT_EQ(read_ids_in_file().size(), RECORDS.size());
    }
}

TEST_F(WindowReadState, only_unread_topics_are_shown_and_the_chosen_one_stays_until_another_is_chosen) {
    write_store_with_deich_read();
    open_window();
    QLabel& count = *window->findChild<QLabel*>("topic_count_label");
    unread_only_box().setChecked(true);
    EXPECT_EQ(shown_state(), QStringList({UNREAD + " 2 fett", UNREAD + " 1 fett"}));
    // Shown topics against all topics, not articles.
    EXPECT_EQ(count.text(), QString("2 von 3 Themen"));

    // With the search: both must hold.
    QTest::keyClicks(window->findChild<QLineEdit*>("search_field"), "kurtaxe");
    // Kurtaxe is both unread and a match, and the lower-case entry finds the capitalised word.
    EXPECT_EQ(table_rows(), 1);
    window->findChild<QLineEdit*>("search_field")->clear();

    // Row numbers count the filtered rows, so 0 is Fähre here and not Deich.
    click_row(0);  // Fähre, read now, stays while it is chosen
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", UNREAD + " 1 fett"}));
    click_row(1);  // Kurtaxe: Fähre leaves
    EXPECT_EQ(shown_state(), QStringList({READ + " 0"}));
    // With Fähre gone, Kurtaxe moves from row 1 to row 0, and the selection must move with it.
    EXPECT_EQ(cell(selected_row(), HEADLINE), QString("Kurtaxe steigt im Sommer"));
    EXPECT_EQ(count.text(), QString("1 von 3 Themen"));

    unread_only_box().setChecked(false);
    EXPECT_EQ(table_rows(), 3);
}

TEST_F(WindowReadState, a_damaged_state_is_kept_aside_and_everything_counts_as_read) {
    write_records(RECORDS);
    write_file(read_state_path(folder.path()), "{\"read_ids\": [");
    // Built by hand instead of through open_window(), so that the spy is in place before the first
    // status message is sent.
    window = new QMainWindow;
    app = new AlertApp(window, window_options(update_server));
    QSignalSpy statuses(app.data(), &AlertApp::status_changed);
    wait_for_table();

    EXPECT_EQ(shown_state(), QStringList({READ + " 0", READ + " 0", READ + " 0"}));
    std::vector<fs::path> kept;
    // The end of the name varies, so the file is found by its beginning.
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        if (entry.path().filename().string().starts_with("read_state.json.unbrauchbar-")) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(kept[0]), "{\"read_ids\": [");
    ASSERT_GE(statuses.size(), 1);
    // The first message must be this one, and it must name the file that was really kept, so the
    // expected text is put together from the name found.
    EXPECT_EQ(statuses[0][0].toString(),
              QString::fromStdString("Der Lesestand war unbrauchbar (kein gültiges JSON in "
                                     "Zeile 1); die alte Datei liegt als " +
                                     kept[0].filename().string() + " bereit. Alle Artikel gelten als gelesen."));
    // A usable state with all four ids has taken the place of the damaged one.
    EXPECT_EQ(read_ids_in_file().size(), RECORDS.size());
}

TEST_F(WindowReadState, a_failed_write_is_told_and_the_marks_stay) {
    write_store_with_deich_read();
    open_window();
    // Nothing can replace a folder that holds a file.
    fs::remove(read_state_path(folder.path()));
    // Done after opening, so the start is normal and the saving alone fails. A folder in the way
    // blocks the write whatever rights the user has.
    write_file(read_state_path(folder.path()) / "besetzt", "");

    click_row(1);
    // The message need not be there when the click returns, hence the wait; just its beginning is
    // compared, as the cause comes from the system.
    ASSERT_TRUE(wait_until([&] { return status().startsWith("Der Lesestand konnte nicht gespeichert werden: "); }));
    EXPECT_EQ(shown_state(), QStringList({READ + " 0", READ + " 0", UNREAD + " 1 fett"}));
}

}  // namespace
}  // namespace tessholm::test

// The main window as it opens: texts, sizes, the feed field, the topic table,
// the split weights, the icon and the detail view's text styles.
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/topics/topics.h"
#include "topics/topic_table_columns.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>

namespace tessholm::test {
namespace {

using WindowLayout = WindowTest;

TEST_F(WindowLayout, opens_with_title_sizes_and_initial_states) {
    write_config(R"({"feed_urls": ["https://eins.example/feed.xml", "https://zwei.example/feed.xml"]})");
    open_window();

    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Meldeboje – Tidenbrief"));
    // As wide as whole headlines beside readable detail lines need, four
    // fifths of the 1920 x 1200 test screen high.
    EXPECT_GE(window->width(), 1120);
    EXPECT_LE(window->width(), 1920 - 16);
    EXPECT_EQ(window->height(), 960);
    EXPECT_EQ(window->minimumSize(), QSize(860, 580));
    window->resize(500, 300);
    EXPECT_GE(window->width(), 860);
    EXPECT_GE(window->height(), 580);

    EXPECT_EQ(feed_text().toPlainText(), QString("https://eins.example/feed.xml\nhttps://zwei.example/feed.xml"));
    EXPECT_EQ(status_label().text(), QString("Bereit. Feed-URL eintragen und Abrufen starten."));
    EXPECT_TRUE(fetch_button().isEnabled());
    EXPECT_TRUE(report_button().isEnabled());
    EXPECT_TRUE(save_button().isEnabled());
    EXPECT_TRUE(update_button().isEnabled());
    EXPECT_FALSE(open_link_button().isEnabled());
    EXPECT_EQ(table_rows(), 0);
    EXPECT_TRUE(detail().toPlainText().isEmpty());
    EXPECT_TRUE(detail().isReadOnly());
    EXPECT_EQ(link_list().count(), 0);
    // The texts as specified, each with its own Alt letter marked.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {&fetch_button(), "Abrufen und bewerten"},         {&report_button(), "Bericht öffnen"},
        {&save_button(), "Konfiguration speichern"},       {&update_button(), "Auf Updates prüfen"},
        {&open_link_button(), "Ausgewählten Link öffnen"},
    };
    QSet<QChar> letters;
    for (const auto& [button, text] : buttons) {
        EXPECT_EQ(QString(button->text()).remove('&'), QString::fromUtf8(text));
        const qsizetype mark = button->text().indexOf('&');
        ASSERT_GE(mark, 0) << text;
        const QChar letter = button->text().at(mark + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << text;
        letters.insert(letter);
    }

    // The automatic update check keeps its button disabled until its result is handled.
    ASSERT_TRUE(wait_until([&] { return !update_button().isEnabled(); }, std::chrono::seconds(2)));
    ASSERT_TRUE(wait_until([&] { return update_button().isEnabled(); }));
    EXPECT_EQ(update_server.request_count(VERSION_FILE_PATH), 1u);
}

TEST_F(WindowLayout, feed_field_shows_the_configured_feeds) {
    struct Case {
        const char* config;  // nullptr: no config.json
        QString field;
    };
    const Case cases[] = {
        {nullptr, QString::fromUtf8(DEFAULT_FEED_URL.data(), DEFAULT_FEED_URL.size())},
        {"{}", ""},
        {R"({"feed_urls": []})", ""},
        {R"({"feed_urls": ["a", " b "]})", "a\n b "},
        {"kaputt", ""},  // an unusable file stands for no feed
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "config.json");
        if (c.config) write_config(c.config);
        open_window();
        EXPECT_EQ(feed_text().toPlainText(), c.field) << (c.config ? c.config : "no file");
        delete window.data();
    }
}

TEST_F(WindowLayout, table_has_seven_columns_and_one_row_per_topic_newest_first) {
    const LocalTimeZone berlin(BERLIN_TIME_ZONE);
    write_records({
        make_record("Kurtaxe auf Tessholm steigt zum Sommer", "https://wattenpost.example/kurtaxe",
                    "2026-03-01T08:15:00+00:00", "Wattenpost"),
        make_record("Konzert im Gemeindehaus von Brunsholt", "https://inselbote.example/konzert",
                    "2026-02-27T19:30:00Z"),
        make_record("Deicharbeiten beginnen im Frühjahr", "https://nordsee.example/deich",
                    "Frühjahr 2026, nach Absprache"),
        make_record("Wattwanderung mit Führung", "https://watt.example/wanderung", ""),
    });
    {
        auto stored = load_records(folder.path());
        stored.back().fetched_at.clear();  // neither date known
        write_records(stored);
    }
    open_window();
    QTreeView& table = this->table();
    const QAbstractItemModel& shown = *table.model();

    // The status is a mark too narrow for its heading, which is its tool tip.
    const char* headings[] = {"", "Jüngster Beitrag", "Neu", "Beiträge", "Relevanz", "Thema", "Themenüberschrift"};
    const bool right[] = {false, false, true, true, false, false, false};
    ASSERT_EQ(table.header()->count(), 7);
    EXPECT_FALSE(table.rootIsDecorated());
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(shown.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Status"));
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(shown.headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(headings[column]));
        const Qt::Alignment expected = right[column] ? Qt::AlignRight : Qt::AlignLeft;
        EXPECT_EQ(Qt::Alignment(shown.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                      Qt::AlignHorizontal_Mask,
                  expected);
        EXPECT_EQ(Qt::Alignment(shown.index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                  expected);
    }

    ASSERT_EQ(table_rows(), 4);
    EXPECT_EQ(selected_row(), -1);
    auto row = [&](const QString& title) {
        for (int index = 0; index < table_rows(); ++index)
            if (cell(index, 6) == title) return row_texts(index);
        return QStringList();
    };
    // Newest topic first, as grouped (an unreadable date falls back to the time it was fetched).
    QStringList titles;
    for (int index = 0; index < table_rows(); ++index) titles << cell(index, 6);
    QStringList grouped_titles;
    for (const auto& group : build_topic_groups(load_records(folder.path())))
        grouped_titles << QString::fromStdString(group.label);
    EXPECT_EQ(titles, grouped_titles);
    EXPECT_LT(titles.indexOf("Kurtaxe auf Tessholm steigt zum Sommer"),
              titles.indexOf("Konzert im Gemeindehaus von Brunsholt"));
    const QStringList kurtaxe = row("Kurtaxe auf Tessholm steigt zum Sommer");
    // Times in the computer's local zone.
    EXPECT_EQ(kurtaxe.mid(0, 5), QStringList({"BEREITS BEKANNT", "01.03.2026 09:15", "0", "1", "hoch"}));
    EXPECT_EQ(row("Konzert im Gemeindehaus von Brunsholt").value(1), QString("27.02.2026 20:30"));
    // A date the feed reader could not read is shown as stored, cut to 16 characters.
    EXPECT_EQ(row(QString::fromUtf8("Deicharbeiten beginnen im Frühjahr")).value(1),
              QString::fromUtf8("Frühjahr 2026, n"));
    EXPECT_EQ(row(QString::fromUtf8("Wattwanderung mit Führung")).value(1), QString("unbekannt"));
    // The category column joins the topic's categories as the grouping gives them.
    auto groups = build_topic_groups(load_records(folder.path()));
    QStringList categories;
    for (const auto& category :
         groups[static_cast<std::size_t>(titles.indexOf("Kurtaxe auf Tessholm steigt zum Sommer"))].categories)
        categories << QString::fromStdString(category);
    EXPECT_EQ(kurtaxe.value(5), categories.join(", "));
}

TEST_F(WindowLayout, headline_column_takes_the_room_the_narrow_columns_leave) {
    write_records({
        make_record("Neue Fähre für Tessholm: Reederei nennt Starttermin und verspricht mehr Abfahrten im Sommer",
                    "https://inselbote.example/faehre", "2026-12-14T09:15:00+00:00"),
        make_record("Sturmflut-Warnung für Utersand und die Halligen", "https://wattenpost.example/sturmflut",
                    "2026-12-13T18:05:00+00:00", "Wattenpost"),
    });
    open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTreeView& table = this->table();
    const int headline = 6;
    auto headline_shown = [&] {
        const int left = table.header()->sectionViewportPosition(headline);
        return std::min(table.viewport()->width(), left + table.columnWidth(headline)) - std::max(0, left);
    };
    // The headline's room reaches to the right edge: the shown columns fill the table.
    auto headline_reaches_the_right_edge = [&] {
        int shown = 0;
        for (int column = 0; column < 7; ++column) shown += table.header()->sectionSize(column);
        return shown == table.viewport()->width();
    };

    EXPECT_GE(headline_shown(), MIN_HEADLINE_WIDTH);
    // The detail view keeps room for its text beside the table.
    EXPECT_GE(main_split().sizes()[1], 260) << main_split().sizes()[0];
    EXPECT_TRUE(headline_reaches_the_right_edge());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
    // Time and relevance show whole; the status is a mark with its text as
    // tool tip, and the categories may be cut (their whole text is the
    // cell's tool tip, like the headline's).
    for (int row = 0; row < table_rows(); ++row) {
        EXPECT_EQ(table.model()->index(row, 0).data(Qt::ToolTipRole).toString(), cell(row, 0));
        for (const int column : {1, 4})
            EXPECT_LT(table.fontMetrics().horizontalAdvance(cell(row, column)), table.columnWidth(column) - 4)
                << cell(row, column).toStdString();
        for (const int column : {5, headline}) {
            const QModelIndex index = table.model()->index(row, column);
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), cell(row, column));
        }
    }

    // A wider window widens the headline; a column the user drags wider
    // takes its room from the headline.
    const int at_first = table.columnWidth(headline);
    window->resize(window->width() + 400, window->height() + 200);
    QTest::qWait(50);
    EXPECT_GT(table.columnWidth(headline), at_first + 100);
    EXPECT_TRUE(headline_reaches_the_right_edge());
    const int before_drag = table.columnWidth(headline);
    table.header()->resizeSection(4, table.columnWidth(4) + 60);
    EXPECT_EQ(table.columnWidth(headline), before_drag - 60);
    EXPECT_TRUE(headline_reaches_the_right_edge());

    // The narrowest window keeps a readable headline and scrolls sideways.
    window->resize(860, 580);
    main_split().setSizes({300, main_split().sizes()[0] + main_split().sizes()[1] - 300});
    QTest::qWait(50);
    EXPECT_GE(table.columnWidth(headline), MIN_HEADLINE_WIDTH);
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
}

TEST_F(WindowLayout, extra_width_and_height_go_to_the_panes_by_their_weights) {
    open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Wherever the user has put the dividers.
    const QList<int> wide_at_first = main_split().sizes();
    main_split().setSizes({wide_at_first[0] - 200, wide_at_first[1] + 200});
    const QList<int> wide_before = main_split().sizes();
    const QList<int> tall_before = right_split().sizes();

    window->resize(window->width() + 800, window->height() + 500);
    QTest::qWait(50);
    const QList<int> wide_after = main_split().sizes();
    const QList<int> tall_after = right_split().sizes();

    EXPECT_NEAR(wide_after[0] - wide_before[0], 300, 2);
    EXPECT_NEAR(wide_after[1] - wide_before[1], 500, 2);
    EXPECT_NEAR(tall_after[0] - tall_before[0], 300, 2);
    EXPECT_NEAR(tall_after[1] - tall_before[1], 200, 2);
    // The status text stays at the right edge of the action bar.
    const QPoint status_right = status_label().mapTo(window, status_label().rect().topRight());
    EXPECT_NEAR(status_right.x(), window->width() - 14, 2);
}

TEST_F(WindowLayout, window_icon_comes_from_the_shipped_icon_file) {
    QApplication::setWindowIcon(QIcon());
    open_window();
    EXPECT_FALSE(window->windowIcon().availableSizes().isEmpty());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    delete window.data();

    // Without the file the toolkit's default icon stays.
    QApplication::setWindowIcon(QIcon());
    resource_root = folder.path();
    open_window();
    EXPECT_TRUE(window->windowIcon().availableSizes().isEmpty());
}

}  // namespace
}  // namespace tessholm::test

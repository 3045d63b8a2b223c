// The main window as it opens: texts, sizes, the feed field, the topic table,
// the split weights, the icon and the detail view's text styles.
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/topics/topics.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

namespace tessholm::test {
namespace {

using WindowLayout = WindowTest;

TEST_F(WindowLayout, opens_with_title_sizes_and_initial_states) {
    write_config(R"({"feed_urls": ["https://eins.example/feed.xml", "https://zwei.example/feed.xml"]})");
    open_window();

    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Meldeboje – Tidenbrief"));
    EXPECT_EQ(window->size(), QSize(1120, 720));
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
    EXPECT_EQ(table().topLevelItemCount(), 0);
    EXPECT_TRUE(detail().toPlainText().isEmpty());
    EXPECT_TRUE(detail().isReadOnly());
    EXPECT_EQ(link_list().count(), 0);
    EXPECT_EQ(fetch_button().text(), QString("Abrufen und bewerten"));
    EXPECT_EQ(report_button().text(), QString::fromUtf8("Bericht öffnen"));
    EXPECT_EQ(save_button().text(), QString("Konfiguration speichern"));
    EXPECT_EQ(update_button().text(), QString::fromUtf8("Auf Updates prüfen"));
    EXPECT_EQ(open_link_button().text(), QString::fromUtf8("Ausgewählten Link öffnen"));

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

TEST_F(WindowLayout, table_has_six_columns_and_one_row_per_topic_newest_first) {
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
    QTreeWidget& table = this->table();

    const char* headings[] = {"Status", "Jüngster Beitrag", "Neu", "Beiträge", "Thema", "Themenüberschrift"};
    const int widths[] = {125, 145, 55, 65, 180, 500};
    const bool right[] = {false, false, true, true, false, false};
    ASSERT_EQ(table.columnCount(), 6);
    EXPECT_FALSE(table.rootIsDecorated());
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::SingleSelection);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(table.headerItem()->text(column), QString::fromUtf8(headings[column]));
        EXPECT_EQ(table.columnWidth(column), widths[column]) << column;
        const Qt::Alignment expected = right[column] ? Qt::AlignRight : Qt::AlignLeft;
        EXPECT_EQ(Qt::Alignment(table.headerItem()->textAlignment(column)) & Qt::AlignHorizontal_Mask, expected);
        EXPECT_EQ(Qt::Alignment(table.topLevelItem(0)->textAlignment(column)) & Qt::AlignHorizontal_Mask, expected);
    }

    ASSERT_EQ(table.topLevelItemCount(), 4);
    EXPECT_TRUE(table.selectedItems().isEmpty());
    auto row = [&](const QString& title) {
        for (int index = 0; index < table.topLevelItemCount(); ++index) {
            QTreeWidgetItem* item = table.topLevelItem(index);
            if (item->text(5) != title) continue;
            QStringList cells;
            for (int column = 0; column < 6; ++column) cells << item->text(column);
            return cells;
        }
        return QStringList();
    };
    // Newest topic first, as grouped (an unreadable date falls back to the time it was fetched).
    QStringList titles;
    for (int index = 0; index < table.topLevelItemCount(); ++index) titles << table.topLevelItem(index)->text(5);
    QStringList grouped_titles;
    for (const auto& group : build_topic_groups(load_records(folder.path())))
        grouped_titles << QString::fromStdString(group.label);
    EXPECT_EQ(titles, grouped_titles);
    EXPECT_LT(titles.indexOf("Kurtaxe auf Tessholm steigt zum Sommer"),
              titles.indexOf("Konzert im Gemeindehaus von Brunsholt"));
    const QStringList kurtaxe = row("Kurtaxe auf Tessholm steigt zum Sommer");
    EXPECT_EQ(kurtaxe.mid(0, 4), QStringList({"BEREITS BEKANNT", "2026-03-01 08:15", "0", "1"}));
    EXPECT_EQ(row("Konzert im Gemeindehaus von Brunsholt").value(1), QString("2026-02-27 19:30"));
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
    EXPECT_EQ(kurtaxe.value(4), categories.join(", "));
}

TEST_F(WindowLayout, extra_width_and_height_go_to_the_panes_by_their_weights) {
    open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QList<int> wide_before = main_split().sizes();
    const QList<int> tall_before = right_split().sizes();

    window->resize(1120 + 800, 720 + 500);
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

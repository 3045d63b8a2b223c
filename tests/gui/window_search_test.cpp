// Finding topics in the table: the search field filters as one types, the
// column headings sort (numbers as numbers, times as times, texts in German
// order) and a third click returns to the grouping's order; times show in
// the computer's local zone.
#include "tessholm/store/article_store.h"
#include "tessholm/topics/topics.h"
#include "topics/topic_filter.h"
#include "topics/topic_view.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

namespace tessholm::test {
namespace {

TEST(StoredTimes, show_in_the_local_zone_in_the_newest_column_and_for_each_article) {
    const LocalTimeZone berlin(BERLIN_TIME_ZONE);
    struct Case {
        const char* stored;
        const char* newest_column;
        const char* article;  // in the detail view
    };
    const Case cases[] = {
        {"2026-12-14T09:15:00+00:00", "14.12.2026 10:15", "14.12.2026 10:15"},
        {"2026-07-01T08:15:00+00:00", "01.07.2026 10:15", "01.07.2026 10:15"},  // summer time
        {"2026-03-01T08:15:00Z", "01.03.2026 09:15", "01.03.2026 09:15"},
        {"2026-03-01T08:15:00", "01.03.2026 09:15", "01.03.2026 09:15"},  // no offset: UTC
        {"2026-03-01T10:15:00+02:00", "01.03.2026 09:15", "01.03.2026 09:15"},
        {"2026-12-31T23:30:00+00:00", "01.01.2027 00:30", "01.01.2027 00:30"},
        {"2026-03-01", "2026-03-01", "unbekannt"},
        {"Frühjahr 2026, nach Absprache", "Frühjahr 2026, n", "unbekannt"},
        {"", "unbekannt", "unbekannt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newest_column_text(c.stored), QString::fromUtf8(c.newest_column)) << c.stored;
        EXPECT_EQ(article_time_text(c.stored), QString::fromUtf8(c.article)) << c.stored;
    }
}

TEST(TopicFilter, folds_case_and_composes_umlauts_on_both_sides) {
    TopicGroup topic;
    topic.label = "Neue Fa\u0308hre für Tessholm";  // the umlaut as two code points, as some pages write it
    TopicFilter filter;
    filter.set_texts(searchable_texts({topic}, {}));
    for (const char* query : {"fähre", "FÄHRE", "Fa\u0308hre", "FÜR tessh", "faehre", "FAEHRE fuer"}) {
        filter.set_query(QString::fromUtf8(query));
        EXPECT_EQ(filter.match_count(), 1u) << query;
    }
    filter.set_query("fahre");
    EXPECT_EQ(filter.match_count(), 0u);

    // Beyond Latin letters and beyond the 16-bit range, case folds as well.
    topic.label = "ΣΥΝΑΥΛΊΑ in МОСКВА, Ǆemal und 𐐀-Zeichen";  // 𐐀: U+10400, folds to U+10428
    filter.set_texts(searchable_texts({topic}, {}));
    for (const char* query : {"συναυλία", "москва", "ǆemal", "𐐨-zeichen"}) {
        filter.set_query(QString::fromUtf8(query));
        EXPECT_EQ(filter.match_count(), 1u) << query;
    }
}

// German keyboards without umlauts write ä, ö, ü and ß out; either spelling
// finds the other, in the text and in the query.
TEST(TopicFilter, umlauts_and_sharp_s_match_their_written_out_forms_both_ways) {
    TopicGroup written, spelled_out;
    written.label = "Lüttwarf: Größere Fähre, Öl am Strand";
    spelled_out.label = "Luettwarf: Groessere Faehre, Oel am Strand";
    TopicFilter filter;
    filter.set_texts(searchable_texts({written, spelled_out}, {}));
    for (const char* query : {"luettwarf", "Lüttwarf", "groessere", "größere", "GRÖSSERE", "faehre", "öl", "oel"}) {
        filter.set_query(QString::fromUtf8(query));
        EXPECT_EQ(filter.match_count(), 2u) << query;
    }
    for (const char* query : {"luttwarf", "grosere", "fahre"}) {
        filter.set_query(QString::fromUtf8(query));
        EXPECT_EQ(filter.match_count(), 0u) << query;
    }
}

class WindowSearch : public WindowTest {
protected:
    QLineEdit& search_field() const { return *window->findChild<QLineEdit*>("search_field"); }
    QString count_text() const { return window->findChild<QLabel*>("topic_count_label")->text(); }

    // The headlines of the rows shown, from top to bottom.
    QStringList shown_titles() const {
        QStringList titles;
        for (int row = 0; row < table_rows(); ++row) titles << cell(row, 6);
        return titles;
    }

    // Types the text into the search field one key at a time, umlauts too.
    void type_search(const QString& text) {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(&search_field(), &press);
        }
    }

    void click_heading(int column) {
        QHeaderView* header = table().header();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
};

TEST_F(WindowSearch, typing_filters_topics_by_headline_source_category_and_summary) {
    std::vector<ArticleRecord> records = {
        make_record("Neue Fähre für Tessholm startet im Frühjahr", "https://inselbote.example/faehre",
                    "2026-03-01T08:15:00+00:00", "Inselbote"),
        make_record("Konzert im Gemeindehaus von Brunsholt", "https://kurier.example/konzert",
                    "2026-02-20T19:00:00+00:00", "Nordsee-Kurier"),
        make_record("Sturmflut-Warnung für Utersand", "https://wattenpost.example/sturmflut",
                    "2026-02-10T06:00:00+00:00", "Wattenpost"),
    };
    records[2].summary = "Die Deichschau beginnt am Montag.";
    write_records(records);
    AlertApp& alert = open_window();
    const QString ferry = QString::fromUtf8("Neue Fähre für Tessholm startet im Frühjahr");
    const QString concert = "Konzert im Gemeindehaus von Brunsholt";
    const QString storm = QString::fromUtf8("Sturmflut-Warnung für Utersand");
    ASSERT_EQ(shown_titles(), QStringList({ferry, concert, storm}));
    EXPECT_EQ(count_text(), QString("3 von 3 Themen"));
    const auto groups = build_topic_groups(load_records(folder.path()));
    ASSERT_EQ(groups[0].categories, std::vector<std::string>{"Verkehr"}) << "a ferry is traffic";

    struct Case {
        const char* query;
        QStringList shown;
    };
    const Case cases[] = {
        {"fähre", {ferry}},
        {"FÄHRE", {ferry}},
        {"Fäh", {ferry}},            // part of a word, as typed so far
        {"kurier", {concert}},       // the source
        {"verkehr", {ferry}},        // the category
        {"deichschau", {storm}},     // the summary
        {"für  tessholm", {ferry}},  // every word
        {"tessholm konzert", {}},    // in no topic together
        {"für", {ferry, storm}},
        {"   ", {ferry, concert, storm}},
        {"", {ferry, concert, storm}},
    };
    for (const Case& c : cases) {
        search_field().clear();
        type_search(QString::fromUtf8(c.query));
        EXPECT_EQ(shown_titles(), c.shown) << c.query;
        EXPECT_EQ(count_text(), QString("%1 von 3 Themen").arg(c.shown.size())) << c.query;
    }

    // A selected topic that the search hides leaves the detail view and the
    // links; no other topic takes its place, then or when the search ends.
    search_field().clear();
    click_row(1);
    ASSERT_EQ(link_list().count(), 1);
    type_search("kurier");  // still shown
    EXPECT_EQ(link_list().count(), 1);
    type_search(" fähre");
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(link_list().count(), 0);
    EXPECT_TRUE(detail().toPlainText().isEmpty());
    EXPECT_FALSE(open_link_button().isEnabled());
    search_field().clear();
    EXPECT_EQ(selected_row(), -1);
    EXPECT_TRUE(detail().toPlainText().isEmpty());

    // A refilled table keeps the search.
    search_field().clear();
    type_search("kurier");
    AlertAppTestAccess::runs(alert).reload_store(false);
    wait_for_table();
    EXPECT_EQ(shown_titles(), QStringList({concert}));
    EXPECT_EQ(count_text(), QString("1 von 3 Themen"));
}

// Topics whose order by each column differs from their order as text.
TableContent sorting_table() {
    TableContent content;
    auto topic = [&](const char* label, std::size_t articles, const char* newest, const char* relevance) {
        TopicGroup group;
        group.label = label;
        for (std::size_t index = 0; index < articles; ++index) {
            ArticleRecord record;
            record.record_id = label + std::to_string(index);
            // The first article carries the topic's highest label.
            record.relevance_label = index == 0 ? relevance : "niedrig";
            group.article_ids.push_back(record.record_id);
            content.records.push_back(record);
        }
        group.newest_published = newest;
        content.groups.push_back(group);
    };
    topic("Zander im Watt", 2, "2026-03-01T08:15:00+00:00", "mittel");
    topic("apfelernte auf Utersand", 10, "2026-02-28T23:30:00+00:00", "hoch");
    topic("Ähre und Halm", 9, "2026-03-01T09:00:00+02:00", "niedrig");
    topic("Deich", 1, "", "sehr hoch");  // no label of the analysis: ranks lowest
    return content;
}

TEST_F(WindowSearch, headings_sort_by_value_and_a_third_click_restores_the_grouping_order) {
    const LocalTimeZone berlin(BERLIN_TIME_ZONE);
    AlertApp& alert = open_window();
    AlertAppTestAccess::fill_table(alert, sorting_table());
    for (const char* hidden_at_first : {"new_count", "article_count", "category"}) toggle_column(hidden_at_first);
    // Nothing unread: every topic has the same value in "Neu".
    QTest::mouseClick(window->findChild<QPushButton*>("mark_all_read_button"), Qt::LeftButton);
    const QString zander = "Zander im Watt", apfel = "apfelernte auf Utersand",
                  aehre = QString::fromUtf8("Ähre und Halm"), deich = "Deich";
    const QStringList grouped = {zander, apfel, aehre, deich};
    ASSERT_EQ(shown_titles(), grouped);
    // The highest label of each topic; one the analysis does not give shows empty.
    QStringList relevance;
    for (int row = 0; row < table_rows(); ++row) relevance << cell(row, 4);
    EXPECT_EQ(relevance, QStringList({"mittel", "hoch", "niedrig", ""}));

    struct Case {
        int column;
        QStringList first_click;
        QStringList second_click;
    };
    const Case cases[] = {
        {1, {deich, apfel, aehre, zander}, {zander, aehre, apfel, deich}},  // times, unknown first
        {3, {deich, zander, aehre, apfel}, {apfel, aehre, zander, deich}},  // numbers
        {4, {apfel, zander, aehre, deich}, {deich, aehre, zander, apfel}},  // relevance, hoch first
        {6, {aehre, apfel, deich, zander}, {zander, deich, apfel, aehre}},  // German order, no case
        {2, grouped, grouped},                                              // equal values keep their order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        click_heading(c.column);
        EXPECT_EQ(shown_titles(), c.first_click);
        EXPECT_TRUE(table().header()->isSortIndicatorShown());
        click_heading(c.column);
        EXPECT_EQ(shown_titles(), c.second_click);
        click_heading(c.column);
        EXPECT_EQ(shown_titles(), grouped);
        EXPECT_FALSE(table().header()->isSortIndicatorShown());
    }

    // The sort stays when the table is refilled, and the selection when it sorts.
    click_heading(3);
    AlertAppTestAccess::fill_table(alert, sorting_table());
    EXPECT_EQ(shown_titles(), QStringList({deich, zander, aehre, apfel}));
    click_row(1);
    click_heading(3);
    ASSERT_NE(selected_row(), -1);
    EXPECT_EQ(cell(selected_row(), 6), zander);
}

}  // namespace
}  // namespace tessholm::test

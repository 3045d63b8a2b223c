// Selecting a topic: its detail text with its articles in the five styles,
// its numbered links, and opening links, only web addresses, in the browser,
// or copying them from a link's context menu.
#include "tessholm/store/article_store.h"
#include "tessholm/topics/topics.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

namespace tessholm::test {
namespace {

// Checks what selecting a topic row brings up: the formatted detail text, the numbered link list,
// and the ways a link is opened or copied. The records built here give two topics, the two ferry
// articles together and the concert alone. open_with_topic_selected writes records to the store,
// opens the window and clicks the topic with the most articles; the tests then act on the list,
// its menu or the open button. Addresses sent to the browser are collected in opened, which the
// tests compare. One test posts results straight into the queue to fix the order in which they
// arrive.
const std::vector<ArticleRecord> ferry_topic_records() {
    return {
        make_record("Neue Fähre für Tessholm startet im Frühjahr", "https://inselbote.example/faehre",
                    "2026-03-01T08:15:00+00:00", "Inselbote"),
        make_record("Neue Fähre für Tessholm: Starttermin im Frühjahr steht", "https://wattenpost.example/faehre",
                    "2026-02-28T07:00:00+00:00", "Wattenpost"),
        make_record("Konzert im Gemeindehaus von Brunsholt", "https://kurier.example/konzert",
                    "2026-02-20T19:00:00+00:00", "Nordsee-Kurier"),
    };
}

class WindowTopics : public WindowTest {
protected:
    // Opens the window over the records and selects the topic with most articles.
    AlertApp& open_with_topic_selected(const std::vector<ArticleRecord>& records) {
        // The store is written first, because the window fills its table from it when it opens.
        write_records(records);
        AlertApp& alert = open_window();
        int largest = 0;
        // Column 3 holds the article count. Only a larger count replaces the row found so far, so
        // a tie keeps the upper row: counts 2 and 1 select row 0.
        for (int row = 0; row < table_rows(); ++row)
            if (cell(row, 3).toInt() > cell(largest, 3).toInt()) largest = row;
        click_row(largest);
        return alert;
    }
};

TEST_F(WindowTopics, selected_topic_shows_its_text_and_its_articles_in_the_five_styles) {
    // Set before the window formats any time. Berlin is one hour ahead of UTC in winter, so 08:15
    // and 07:00 in the records are expected as 09:15 and 08:00.
    const LocalTimeZone berlin(BERLIN_TIME_ZONE);
    std::vector<ArticleRecord> records = ferry_topic_records();
    records[1].relevance_label = "mittel";
    open_with_topic_selected(records);
    // The expected label, summary and categories come from grouping the same stored records again,
    // so the test does not fix their wording.
    auto groups = build_topic_groups(load_records(folder.path()));
    const TopicGroup& topic = groups[0];
    ASSERT_EQ(topic.article_ids.size(), 2u) << "the two ferry articles form one topic";
    QStringList categories;
    for (const auto& category : topic.categories) categories << QString::fromStdString(category);

    struct Paragraph {
        QString text;
        const char* color;  // nullptr: the view's own
        int point_size;     // 0: the view's own
        bool bold;
        bool italic;
        int above;
        int below;
    };
    // One entry for each text block in document order: six before the articles, two for each of
    // the two articles and a closing hint, which makes 11.
    const Paragraph expected[] = {
        {QString::fromStdString(topic.label), "#087e8b", 15, true, false, 0, 10},
        {"Zusammenfassung", "#4d6574", 10, true, false, 4, 4},
        {QString::fromStdString(topic.summary), nullptr, 0, false, false, 0, 12},
        {"", nullptr, 0, false, false, 0, 12},
        {QString::fromUtf8("2 Beiträge  •  0 neu  •  ") + categories.join(", "), "#526976", 10, false, false, 0, 7},
        {"Artikel", "#4d6574", 10, true, false, 4, 4},
        // Newest first, each with its local time, source and relevance.
        {QString::fromUtf8("01.03.2026 09:15  •  Inselbote  •  Relevanz: hoch"), "#526976", 10, false, false, 0, 7},
        {QString::fromUtf8("Neue Fähre für Tessholm startet im Frühjahr"), nullptr, 0, false, false, 0, 12},
        {QString::fromUtf8("28.02.2026 08:00  •  Wattenpost  •  Relevanz: mittel"), "#526976", 10, false, false, 0, 7},
        {QString::fromUtf8("Neue Fähre für Tessholm: Starttermin im Frühjahr steht"), nullptr, 0, false, false, 0, 12},
        {QString::fromUtf8("Die zugehörigen Links stehen im unteren rechten Fenster und zusätzlich im Bericht-Anhang."),
         "#647b88", 10, false, true, 0, 0},
    };
    QTextDocument& document = *detail().document();
    ASSERT_EQ(document.blockCount(), 11) << document.toPlainText().toStdString();
    QTextBlock block = document.begin();
    for (const Paragraph& paragraph : expected) {
        SCOPED_TRACE(paragraph.text.toStdString());
        EXPECT_EQ(block.text(), paragraph.text);
        EXPECT_EQ(block.blockFormat().topMargin(), paragraph.above);
        EXPECT_EQ(block.blockFormat().bottomMargin(), paragraph.below);
        // An empty block has no fragment to ask, so the block's own character format is used. For
        // the others the first fragment stands for the whole paragraph.
        const QTextCharFormat format =
            block.text().isEmpty() ? block.charFormat() : block.begin().fragment().charFormat();
        // Without a colour of its own a paragraph must carry no foreground property at all, as one
        // would override the view's text colour.
        if (paragraph.color) EXPECT_EQ(format.foreground().color(), QColor(paragraph.color));
        else EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush));
        if (paragraph.point_size) {
            EXPECT_EQ(format.font().pointSize(), paragraph.point_size);
            EXPECT_TRUE(format.font().families().contains("Segoe UI"));
        } else {
            EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize));
        }
        EXPECT_EQ(format.font().bold(), paragraph.bold);
        EXPECT_EQ(format.font().italic(), paragraph.italic);
        block = block.next();
    }
    EXPECT_TRUE(detail().isReadOnly());
}

TEST_F(WindowTopics, a_links_context_menu_opens_it_or_copies_its_address) {
    open_with_topic_selected(ferry_topic_records());
    ASSERT_EQ(link_list().count(), 2);
    // Right-clicks the entry and returns its menu's entries.
    QPointer<QMenu> menu;
    // The event is sent directly and the menu looked up as soon as sendEvent returns, so the menu
    // must open without an event loop of its own. If no menu opens, the returned list is empty.
    auto right_click = [&](int row) {
        const QPoint point = link_list().visualItemRect(link_list().item(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, link_list().viewport()->mapToGlobal(point));
        QApplication::sendEvent(link_list().viewport(), &event);
        menu = window->findChild<QMenu*>("link_menu");
        QStringList texts;
        if (menu)
            for (const QAction* action : menu->actions()) texts << action->text();
        return texts;
    };
    auto choose = [&](int entry) {
        menu->actions().at(entry)->trigger();
        menu->close();
        // The next right click finds its menu by name, so the closed one must be deleted first, or
        // findChild could return the old menu. The QPointer turns null when that happens.
        ASSERT_TRUE(wait_until([&] { return menu.isNull(); }));
    };

    EXPECT_EQ(right_click(1), QStringList({QString::fromUtf8("Link öffnen"), "Link kopieren"}));
    choose(1);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("https://wattenpost.example/faehre"));
    EXPECT_TRUE(opened.empty());

    right_click(0);
    choose(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://inselbote.example/faehre"));
    // The right click was on entry 0 after entry 1 had its turn, so the current entry follows the
    // clicked one.
    EXPECT_EQ(link_list().currentRow(), 0);
}

TEST_F(WindowTopics, selected_topic_lists_its_links_numbered_from_one) {
    AlertApp& alert = open_with_topic_selected(ferry_topic_records());
    ASSERT_EQ(link_list().count(), 2);
    EXPECT_EQ(link_list().item(0)->text(),
              QString::fromUtf8("[1] Inselbote - Neue Fähre für Tessholm startet im Frühjahr"));
    EXPECT_EQ(link_list().item(1)->text(),
              QString::fromUtf8("[2] Wattenpost - Neue Fähre für Tessholm: Starttermin im Frühjahr steht"));
    EXPECT_TRUE(open_link_button().isEnabled());
    // The button is enabled though no entry is selected; a click would then open the first one.
    EXPECT_TRUE(link_list().selectedItems().isEmpty());
    // Each entry leads to its own article.
    link_list().setCurrentRow(1);
    QTest::mouseClick(&open_link_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://wattenpost.example/faehre"));

    // Refilling the table drops the selection but keeps the topic's view.
    AlertAppTestAccess::runs(alert).reload_store(false);
    wait_for_table();
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(link_list().count(), 2);
    EXPECT_FALSE(detail().toPlainText().isEmpty());
    EXPECT_TRUE(open_link_button().isEnabled());

    // Another topic replaces the links.
    for (int row = 0; row < table_rows(); ++row)
        if (cell(row, 3) == "1") click_row(row);
    ASSERT_EQ(link_list().count(), 1);
    // The topic with one article is the concert; its link starts at [1] again, so the numbers
    // count within a topic.
    EXPECT_EQ(link_list().item(0)->text(), QString("[1] Nordsee-Kurier - Konzert im Gemeindehaus von Brunsholt"));
}

TEST_F(WindowTopics, a_reload_that_ends_after_a_run_does_not_bring_back_the_older_store) {
    // Marks today's update attempt as made, so that the "Version " status awaited below comes from
    // the message posted here and not from a check at the start.
    write_config(R"({"update_last_attempt_date": ")" + local_date_text() + R"("})");
    const std::vector<ArticleRecord> older = ferry_topic_records();
    write_records(older);
    AlertApp& alert = open_window();
    ASSERT_EQ(table_rows(), 2);

    // A reload is under way when the run's store arrives; its older store
    // comes after it, and an update message marks the end of the three.
    AlertAppTestAccess::runs(alert).store_reload_pending() = true;
    // One article against the older store's three, so the row count tells which content the table
    // shows: 1 for the run's, 2 for the older.
    std::vector<ArticleRecord> after_run = {older[2]};
    std::vector<TopicGroup> after_run_groups = build_topic_groups(after_run);
    ResultQueue& queue = AlertAppTestAccess::runs(alert).queue();
    queue.post({ResultKind::fetch_finished, FetchOutcome{{}, {after_run, after_run_groups}}});
    queue.post({ResultKind::table, TableContent{older, build_topic_groups(older)}});
    UpdateState current;
    current.checked_online = true;
    queue.post({ResultKind::update, current});

    ASSERT_TRUE(wait_until([&] { return status().startsWith("Version "); }));
    ASSERT_EQ(table_rows(), 1);
    EXPECT_EQ(cell(0, 6), QString("Konzert im Gemeindehaus von Brunsholt"));
    // The late table is dropped, yet its arrival must still clear the mark set above.
    EXPECT_FALSE(AlertAppTestAccess::runs(alert).store_reload_pending());
}

TEST_F(WindowTopics, open_link_takes_the_selected_entry_or_else_the_first) {
    open_with_topic_selected(ferry_topic_records());

    QTest::mouseClick(&open_link_button(), Qt::LeftButton);  // nothing selected yet: the first
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://inselbote.example/faehre"));
    // Falling back to the first link also makes it the current and selected entry.
    EXPECT_EQ(link_list().currentRow(), 0);
    EXPECT_TRUE(link_list().item(0)->isSelected());

    link_list().setCurrentRow(1);
    QTest::mouseClick(&open_link_button(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl("https://wattenpost.example/faehre"));

    // A double click with the first mouse button opens; with another button it does not.
    QWidget* viewport = link_list().viewport();
    const QPoint first_entry = link_list().visualItemRect(link_list().item(0)).center();
    QTest::mouseDClick(viewport, Qt::RightButton, {}, first_entry);
    EXPECT_EQ(opened.size(), 2u);
    // Entry 1 was made current above. Click and double click together add one address, so the
    // single click opens nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first_entry);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, first_entry);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], QUrl("https://inselbote.example/faehre"));
}

TEST_F(WindowTopics, open_link_without_a_topic_does_nothing) {
    open_window();
    // Neither the disabled button nor a double click on the empty list opens anything.
    QTest::mouseClick(&open_link_button(), Qt::LeftButton);
    QTest::mouseDClick(link_list().viewport(), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(status(), QString("Bereit. Feed-URL eintragen und Abrufen starten."));
}

TEST_F(WindowTopics, only_http_and_https_links_reach_the_browser) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"javascript:alert(document.cookie)", false},
        {"JavaScript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"mailto:redaktion@inselbote.example", false},
        {"http:///ohne-host", false},
        {"", false},
        {"https://inselbote.example/artikel?id=7", true},
        {"HTTP://INSELBOTE.EXAMPLE/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The record's own url is https in each case, and only final_url holds the address under
        // test. A refusal therefore also shows that the button does not fall back to url, even for
        // an empty final_url.
        ArticleRecord record = make_record("Wattwanderung mit Führung", std::string("https://x.example/") + c.address,
                                           "2026-03-01T08:15:00+00:00");
        record.final_url = c.address;
        open_with_topic_selected({record});
        opened.clear();
        QTest::mouseClick(&open_link_button(), Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (!c.opened) {
            EXPECT_EQ(status(), QString::fromUtf8(
                                    "Link nicht geöffnet: Nur http- und https-Adressen werden im Browser geöffnet."));
        }
        // The next case opens a new window over a newly written store, so this one has to go
        // first.
        delete window.data();
    }
}

}  // namespace
}  // namespace tessholm::test

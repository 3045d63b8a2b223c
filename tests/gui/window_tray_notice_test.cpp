// The tray notice of news: its decision and text, its tooltip, and a click
// on it that brings the window back with the newest topic of the news
// selected. The offscreen platform has no tray: the notices are recorded.
#include "platform/tray_icon.h"
#include "sample_site.h"
#include "tessholm/store/article_store.h"
#include "tessholm/topics/topics.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace tessholm::test {
namespace {

// The text argument is expected back unchanged, while the title is built from the count. Being in
// view outranks the count: 3 new articles give a notice only when the window is out of view, and a
// count of 0 gives none even then.
TEST(TrayNotice, tells_of_news_only_when_the_window_is_out_of_view_in_german_numbers) {
    const struct {
        std::int64_t new_count;
        bool in_view;
        std::optional<TrayNotice> expected;
    } cases[] = {
        {1, false, TrayNotice{"1 neuer Artikel", "Fähre fällt aus"}},
        {3, false, TrayNotice{"3 neue Artikel", "Fähre fällt aus"}},
        {3, true, std::nullopt},
        {0, false, std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(news_notice(test.new_count, test.in_view, "Fähre fällt aus"), test.expected) << test.new_count;

    // A count of 0 leaves out the whole second line, not just the number, and 1 takes the singular
    // form.
    EXPECT_EQ(tray_tooltip(0), QString("Meldeboje – Tidenbrief"));
    EXPECT_EQ(tray_tooltip(1), QString("Meldeboje – Tidenbrief\n1 ungelesener Artikel"));
    EXPECT_EQ(tray_tooltip(12), QString("Meldeboje – Tidenbrief\n12 ungelesene Artikel"));
}

class WindowTrayNotice : public WindowTest {
protected:
    // The record is stored before any window opens, so the later fetch does not count it as new.
    // Its date in 2099 puts its topic ahead of the fetched ones.
    WindowTrayNotice() {
        serve_sample_site(site);
        // Newer than every sample article: the newest topic holds no news.
        write_records({make_record("Vogelzählung im Wattenmeer abgeschlossen", "https://wattenpost.example/voegel",
                                   "2099-03-01T08:15:00+00:00")});
    }

    // Enters one URL per line and waits for the fetch to end. The wait relies on the click
    // disabling the button before it returns; otherwise it would succeed at once and the checks
    // would run too early.
    void fetch_the_sample_feeds() {
        QStringList lines;
        for (const std::string& url : sample_feed_urls(site)) lines << QString::fromStdString(url);
        feed_text().setPlainText(lines.join('\n'));
        QTest::mouseClick(&fetch_button(), Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }, std::chrono::seconds(60)));
    }

    // Dereferences the lookup result directly, so call it only after a window has been opened.
    QLineEdit& search_field() const { return *window->findChild<QLineEdit*>("search_field"); }

    LoopbackHttpServer site;
};

TEST_F(WindowTrayNotice, news_while_minimised_names_the_newest_new_topic_and_its_click_shows_it) {
    AlertApp& alert = open_window();
    wait_for_first_update_check();
    EXPECT_EQ(AlertAppTestAccess::tray_tooltip(alert), QString("Meldeboje – Tidenbrief"));
    // The word matches the stored record, so the list is filtered away from the news before the
    // notice appears.
    search_field().setText("Vogelzählung");
    window->showMinimized();
    fetch_the_sample_feeds();

    // The expected values are worked out from the app's own set of new ids and the stored records,
    // so they follow the sample site when its articles change.
    const RecordIdSet& news = AlertAppTestAccess::runs(alert).new_record_ids();
    const auto groups = build_topic_groups(load_records(folder.path()), news);
    const auto holds_news = [&](const TopicGroup& topic) {
        return std::any_of(topic.article_ids.begin(), topic.article_ids.end(),
                           [&](const std::string& id) { return news.contains(id); });
    };
    // Without this precondition the test could not tell the first topic from the first topic that
    // holds news.
    ASSERT_FALSE(holds_news(groups.front()));
    const auto newest = std::find_if(groups.begin(), groups.end(), holds_news);
    ASSERT_NE(newest, groups.end());
    ASSERT_EQ(notices.size(), 1u);
    // Only the plural form is expected, so the sample feeds must bring more than one new article.
    EXPECT_EQ(notices[0].title, QString("%1 neue Artikel").arg(news.size()));
    EXPECT_EQ(notices[0].text, QString::fromStdString(newest->label));
    EXPECT_EQ(AlertAppTestAccess::tray_tooltip(alert),
              QString("Meldeboje – Tidenbrief\n%1 ungelesene Artikel").arg(news.size()));

    // The search hides the topic: the click empties it.
    AlertAppTestAccess::click_notice(alert);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(search_field().text().isEmpty());
    ASSERT_NE(selected_row(), -1);
    EXPECT_TRUE(detail().toPlainText().startsWith(QString::fromStdString(newest->label)))
        << detail().toPlainText().toStdString();
    EXPECT_EQ(window->windowTitle(), QString("Meldeboje – Tidenbrief"));
}

TEST_F(WindowTrayNotice, no_notice_while_the_user_looks_at_the_window) {
    open_window();
    activate_window();
    fetch_the_sample_feeds();
    // Proves that there was news to announce; without it, a fetch that found nothing would also
    // leave the notices empty.
    EXPECT_FALSE(AlertAppTestAccess::runs(*app).new_record_ids().empty());
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace tessholm::test

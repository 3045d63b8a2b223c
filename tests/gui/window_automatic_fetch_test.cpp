// Fetching by itself: the settings row and its key in config.json, runs the
// schedule starts over the saved feed list without boxes, ticks skipped while
// a run is in progress, a box is open or another process holds the program
// folder, one run after a long sleep, and "Beim Start abrufen". A fake clock stands for the
// wall clock where the test decides when a run is due.
#include "sample_site.h"
#include "settings/automatic_fetch_settings.h"
#include "tessholm/json/json.h"
#include "tessholm/store/folder_lock.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace tessholm::test {
namespace {
using namespace std::chrono_literals;

// The range is 15 to 1440 with both ends included, so 14 and 1441 fall back to the default.
// 18446744073709551615 is the largest unsigned 64-bit number, which would turn into -1 if it were
// squeezed into a signed one, and 30.0 is refused because it is no integer. "ja" and 1 do not pass
// for true.
TEST(AutomaticFetchSettings, damaged_or_foreign_values_read_as_the_defaults) {
    const AutomaticFetchSettings defaults;
    const struct {
        const char* stored;
        AutomaticFetchSettings expected;
    } cases[] = {
        {R"({})", defaults},
        {R"({"automatic_fetch": "jede Stunde"})", defaults},
        {R"({"automatic_fetch": {"enabled": "ja", "every_minutes": 14, "at_start": 1}})", defaults},
        {R"({"automatic_fetch": {"every_minutes": 1441}})", defaults},
        {R"({"automatic_fetch": {"every_minutes": 18446744073709551615}})", defaults},
        {R"({"automatic_fetch": {"every_minutes": 30.0}})", defaults},
        {R"({"automatic_fetch": {"enabled": true, "every_minutes": 15}})", {true, 15, false}},
        {R"({"automatic_fetch": {"enabled": false, "every_minutes": 1440, "at_start": true}})", {false, 1440, true}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(automatic_fetch_settings(Json::parse(test.stored)), test.expected) << test.stored;
    const AutomaticFetchSettings changed{true, 240, true};
    // What to_json writes has to be read back as the same settings; all three values differ from
    // the defaults, so a lost one would show.
    EXPECT_EQ(automatic_fetch_settings(Json{{"automatic_fetch", to_json(changed)}}), changed);
}

// Runs the window against the sample site with the settings' minutes shortened to milliseconds. A
// test writes the configuration first and opens the window after it; with the fake clock, time for
// the schedule passes when pass_intervals moves it, while waits still take real time.
class WindowAutomaticFetch : public WindowTest {
protected:
    // 15 minutes of the settings last 150 ms.
    static constexpr auto MINUTE = 10ms;
    // Has to match the 15 in write_automatic_config: 15 minutes of 10 ms each make 150 ms.
    static constexpr auto INTERVAL = 15 * MINUTE;

    WindowAutomaticFetch() {
        serve_sample_site(site);
        automatic_fetch_minute = MINUTE;
    }

    // Switches the automatic fetch on with the shortest interval the settings allow and leaves the
    // fetch at start off, so a run comes from the schedule or from a click.
    void write_automatic_config(const std::vector<std::string>& feeds) {
        Json config = Json::object();
        config["feed_urls"] = feeds;
        config["automatic_fetch"] = {{"enabled", true}, {"every_minutes", 15}, {"at_start", false}};
        write_config(config.dump());
    }

    // The lambda reads the member at each call, so moving "now" on takes effect at once. The tests
    // call this before open_window, so that the first due time is already reckoned from the fake
    // clock.
    void use_fake_clock() {
        clock = [this] { return now; };
    }

    // Moves the fake clock on and waits until the schedule has seen the run due.
    void pass_intervals(int count = 1) {
        // A tick that is skipped moves the due time on as well, so a changed due time tells that
        // the tick was handled, not that a run began.
        const auto before = AlertAppTestAccess::runs(*app).next_automatic_due();
        ASSERT_TRUE(before);
        now += count * INTERVAL;
        ASSERT_TRUE(wait_until([&] { return AlertAppTestAccess::runs(*app).next_automatic_due() != before; }));
    }

    // The enabled button shows that the run is over, not just that its request arrived. The count
    // has to match exactly, so a request too many lets the wait fail.
    bool wait_for_requests(const std::string& path, std::size_t count) {
        return wait_until([&] { return site.request_count(path) == count && fetch_button().isEnabled(); }, 60s);
    }

    // The widgets are looked up by name at each call, so these also work after a test has deleted
    // the window and opened another.
    QCheckBox& automatic_check() const { return *window->findChild<QCheckBox*>("automatic_fetch_check"); }
    QSpinBox& minutes_box() const { return *window->findChild<QSpinBox*>("automatic_fetch_minutes"); }
    QCheckBox& at_start_check() const { return *window->findChild<QCheckBox*>("fetch_at_start_check"); }

    LoopbackHttpServer site;
    // A fixed moment, 20000 whole days after the clock's epoch, keeps the tests that use it
    // independent of the real time.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(24h * 20000);
};

// Uses the real clock: the first run falls due 150 ms after the start without any help from the
// test.
TEST_F(WindowAutomaticFetch, runs_by_itself_over_the_saved_feeds_and_tells_failures_without_a_box) {
    // One feed the site serves and one path it does not know, which gives the "1 von 2" expected
    // below.
    const std::vector<std::string> saved = {site.url("/feeds/inselbote.atom"), site.url("/gibt-es-nicht.xml")};
    write_automatic_config(saved);
    open_window();
    // An edit the user has not saved is neither fetched nor written.
    feed_text().setPlainText("https://ungespeichert.example/feed.xml");
    ASSERT_TRUE(wait_until([&] { return status().startsWith("Fertig: "); }, 60s));

    EXPECT_TRUE(status().endsWith(" Feed-Fehler: 1 von 2.")) << status().toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_GT(table_rows(), 0);
    // The schedule goes on during the checks and may add further notices, so the first one is
    // looked at and their number is left open.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].title, QString("Abruf mit Feed-Fehlern"));
    EXPECT_TRUE(notices[0].text.startsWith("1 von 2 Feeds konnte nicht gelesen werden:"))
        << notices[0].text.toStdString();
    EXPECT_EQ(Json::parse(config_text())["feed_urls"], Json(saved));
    EXPECT_EQ(feed_text().toPlainText(), QString("https://ungespeichert.example/feed.xml"));
}

TEST_F(WindowAutomaticFetch, without_a_saved_feed_says_so_in_the_status_line_and_the_tray) {
    write_automatic_config({});
    open_window();
    // The unsaved field names a feed that could be fetched, so the request count of 0 at the end
    // shows that the run went by the saved, empty list.
    feed_text().setPlainText(QString::fromStdString(site.url("/feeds/inselbote.atom")));
    ASSERT_TRUE(wait_until([&] { return !notices.empty(); }));

    EXPECT_EQ(status(), QString("Automatischer Abruf nicht möglich: Feed-URL fehlt."));
    EXPECT_EQ(notices[0].title, QString("Feed-URL fehlt"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(site.request_count(), 0u);
}

TEST_F(WindowAutomaticFetch, tick_during_a_run_is_skipped_and_the_next_comes_an_interval_later) {
    use_fake_clock();
    site.route("/haengt.xml", [](const HttpRequest&) {
        HttpResponse response = HttpResponse::ok("<rss version=\"2.0\"><channel></channel></rss>");
        // A pause of 120 s keeps the run in progress until the stop button ends it.
        response.pauses = {{0, 120s}};
        return response;
    });
    write_automatic_config({site.url("/haengt.xml")});
    open_window();
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return site.request_count("/haengt.xml") == 1; }));

    // The due time passes while the clicked run still hangs; the count staying at 1 after the stop
    // shows that the missed tick is not made up for.
    pass_intervals();
    QTest::mouseClick(window->findChild<QPushButton*>("stop_button"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return fetch_button().isEnabled(); }));
    QTest::qWait(10 * MINUTE.count());  // ticks that find nothing due
    EXPECT_EQ(site.request_count("/haengt.xml"), 1u);

    pass_intervals();
    ASSERT_TRUE(wait_until([&] { return site.request_count("/haengt.xml") == 2; }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowAutomaticFetch, tick_while_a_box_is_open_is_skipped) {
    use_fake_clock();
    const std::string missing = "/gibt-es-nicht.xml";
    write_automatic_config({site.url(missing)});
    open_window();
    // The hook runs while the box is open, so the tick falls due at just that time. The missing
    // feed of the clicked run is what brings up the box.
    on_box = [&](const RecordedBox&) { pass_intervals(); };
    QTest::mouseClick(&fetch_button(), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return boxes.size() == 1; }));

    // 100 ms of real time in which a run held back by the box would show up as a second request.
    QTest::qWait(10 * MINUTE.count());
    EXPECT_EQ(site.request_count(missing), 1u);
    EXPECT_TRUE(fetch_button().isEnabled());
}

TEST_F(WindowAutomaticFetch, tick_while_another_process_holds_the_folder_is_skipped_and_a_long_sleep_gives_one_run) {
    use_fake_clock();
    const std::string feed = "/feeds/inselbote.atom";
    write_automatic_config({site.url(feed)});
    open_window();
    {
        // Stands for the other process: the test takes the program folder's lock itself, and the
        // end of the block frees it.
        const FolderLock other_run(folder_lock_path(folder.path()));
        pass_intervals();
        QTest::qWait(5 * MINUTE.count());
        EXPECT_TRUE(fetch_button().isEnabled());  // not waiting for the other run
    }
    EXPECT_EQ(site.request_count(), 0u);

    // The computer slept through ten intervals: one run when it wakes.
    pass_intervals(10);
    // The fake clock has moved on by 10 times 150 ms, and one request has to be the whole answer.
    ASSERT_TRUE(wait_for_requests(feed, 1));
    QTest::qWait(10 * MINUTE.count());
    EXPECT_EQ(site.request_count(feed), 1u);
    // The next run is reckoned from the waking, 150 ms after "now", and not from the intervals
    // that were slept through.
    EXPECT_EQ(AlertAppTestAccess::runs(*app).next_automatic_due(), now + INTERVAL);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowAutomaticFetch, settings_are_kept_in_the_configuration_and_fetch_at_the_next_start) {
    automatic_fetch_minute = 1min;  // no run but the one at start
    const std::string feed = "/feeds/inselbote.atom";
    // "ja" is no truth value and 5 lies below the range, so the window has to open with the
    // defaults: off, 60 minutes, no fetch at start.
    write_config(R"({"feed_urls": [")" + site.url(feed) +
                 R"("], "keywords": ["Hallig"], "automatic_fetch": {"enabled": "ja", "every_minutes": 5}})");
    open_window();
    EXPECT_FALSE(automatic_check().isChecked());
    EXPECT_EQ(minutes_box().value(), 60);
    EXPECT_FALSE(at_start_check().isChecked());
    EXPECT_FALSE(AlertAppTestAccess::runs(*app).next_automatic_due());

    // The three changes are expected in config.json before the save button is touched, with the
    // foreign key "keywords" left as it was. Switching the check on also gives the schedule its
    // next due time, which was empty before.
    automatic_check().click();
    minutes_box().setValue(90);
    at_start_check().click();
    const Json expected = Json::parse(R"({"enabled": true, "every_minutes": 90, "at_start": true})");
    EXPECT_EQ(Json::parse(config_text())["automatic_fetch"], expected);
    EXPECT_EQ(Json::parse(config_text())["keywords"], Json::array({"Hallig"}));
    EXPECT_TRUE(AlertAppTestAccess::runs(*app).next_automatic_due());
    // Saving the feed list keeps them.
    QTest::mouseClick(&save_button(), Qt::LeftButton);
    EXPECT_EQ(Json::parse(config_text())["automatic_fetch"], expected);
    EXPECT_EQ(site.request_count(), 0u);

    // Deleting the window and opening another on the same folder stands for a second start of the
    // program.
    delete window.data();
    open_window();
    EXPECT_TRUE(automatic_check().isChecked());
    EXPECT_EQ(minutes_box().value(), 90);
    EXPECT_TRUE(at_start_check().isChecked());
    // "Beim Start abrufen", long before the interval is up.
    ASSERT_TRUE(wait_for_requests(feed, 1));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowAutomaticFetch, minutes_typed_beyond_the_range_become_its_nearest_end) {
    write_config(R"({"feed_urls": ["https://eins.example/feed.xml"]})");
    open_window();
    // A widget gets the keyboard focus just while its window is active, and the loop below relies
    // on setFocus.
    activate_window();
    QSpinBox& box = minutes_box();
    EXPECT_EQ(box.toolTip(), QString("15 bis 1440 Minuten"));
    struct Case {
        const char* typed;
        int value;
    };
    // 15 and 1440 are the ends that values outside move to. In "3x0" the letter is not taken,
    // which leaves 30.
    const Case cases[] = {{"5", 15}, {"99999", 1440}, {"45", 45}, {"0", 15}, {"1441", 1440}, {"3x0", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box.setFocus();
        // With the old value selected, typing replaces it; otherwise the "5" would be added to the
        // 60 already there.
        box.selectAll();
        QTest::keyClicks(&box, c.typed);
        // Return ends the input, which corrects the value and writes it to config.json without the
        // save button.
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.value(), c.value);
        EXPECT_EQ(Json::parse(config_text())["automatic_fetch"]["every_minutes"], c.value);
    }
}

}  // namespace
}  // namespace tessholm::test

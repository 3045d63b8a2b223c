// The window's layout kept between starts under "window_layout" in
// config.json: written on closing without touching any other key, read at
// the next start, and ignored where it is damaged, foreign or off screen.
#include "tessholm/json/json.h"
#include "tessholm/store/config.h"
#include "window_fixture.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

namespace tessholm::test {
namespace {
namespace fs = std::filesystem;

// What a start shows of the layout.
struct ShownLayout {
    // The size the window has when it is not maximised; it stays meaningful while the window is
    // maximised.
    QRect geometry;
    bool maximized;
    QList<int> main_split;
    QList<int> right_split;
    QList<int> column_widths;  // all but the headline's; 0 for a hidden one

    // Compares every field, so a field added here joins the checks by itself, but PrintTo below
    // has to be extended by hand to show it.
    bool operator==(const ShownLayout&) const = default;
};

// Must stand in the namespace of ShownLayout, where gtest looks for it. A layout prints as "60,50
// 1300x820" followed by the three lists in brackets, so a failed comparison shows which part
// differs.
void PrintTo(const ShownLayout& layout, std::ostream* out) {
    auto list = [](const QList<int>& values) {
        QStringList texts;
        for (int value : values) texts << QString::number(value);
        return texts.join(',').toStdString();
    };
    *out << layout.geometry.x() << ',' << layout.geometry.y() << ' ' << layout.geometry.width() << 'x'
         << layout.geometry.height() << (layout.maximized ? " maximiert" : "") << " [" << list(layout.main_split)
         << "] [" << list(layout.right_split) << "] [" << list(layout.column_widths) << ']';
}

class WindowLayoutMemory : public WindowTest {
protected:
    // Opens the window and waits until it is shown and laid out.
    void open_shown() {
        open_window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Being exposed does not mean that the splitters and columns have their final sizes; the
        // short wait lets pending layout events run before shown() reads them.
        QTest::qWait(50);
    }

    ShownLayout shown() const {
        ShownLayout layout{
            window->normalGeometry(), window->isMaximized(), main_split().sizes(), right_split().sizes(), {}};
        // Columns 0 to 5. Column 6, the headline, takes whatever room is left, so its width
        // follows from the others and is not compared.
        for (int column = 0; column < 6; ++column) layout.column_widths << table().columnWidth(column);
        return layout;
    }

    // Closes the window as the user does, then lets it go.
    void close_window() {
        // Only close() sends the close event on which the layout is written. The tests read
        // config.json right after this helper, so the writing must be done by the time it returns.
        window->close();
        delete window.data();
    }

    // The configuration of a day whose update check has been made: the
    // window's own check then writes nothing.
    std::string checked_today(const std::string& more_members = "") const {
        // The additional members must bring their own leading comma: ', "a": 1' gives
        // {"update_last_attempt_date": "...", "a": 1}.
        return R"({"update_last_attempt_date": ")" + local_date_text() + "\"" + more_members + "}";
    }
};

TEST_F(WindowLayoutMemory, layout_comes_back_at_the_next_start_and_other_keys_stay_exactly) {
    // Holds what a careless rewrite would change: a key the program does not know, a null, an
    // empty object, a non-ASCII letter and a number written as 20.0.
    const std::string config = R"({
  "feed_urls": ["https://eins.example/feed.xml"],
  "zusatz": {"liste": [1, 2.5, null, "Föhr"], "leer": {}},
  "request_timeout_seconds": 20.0,
  "update_last_attempt_date": ")" +
                               local_date_text() +
                               R"("
})";
    write_config(config);
    open_shown();
    // The window's size is set before the dividers, because resizing shares the new room among the
    // panes and would move them again.
    window->setGeometry(60, 50, 1300, 820);
    QTest::qWait(50);
    // The two sizes keep the old sum, since QSplitter adjusts sizes that do not add up to its
    // room: with 1280 in total this asks for 500 and 780.
    main_split().setSizes({500, main_split().sizes()[0] + main_split().sizes()[1] - 500});
    right_split().setSizes({200, right_split().sizes()[0] + right_split().sizes()[1] - 200});
    table().header()->resizeSection(4, 150);
    table().header()->resizeSection(1, 130);
    toggle_column("relevance");  // hidden
    toggle_column("category");   // shown
    const ShownLayout before = shown();
    // Makes sure that both toggles took effect; otherwise the comparison after the restart could
    // pass without testing hidden columns at all.
    ASSERT_EQ(before.column_widths[4], 0);
    ASSERT_GT(before.column_widths[5], 0);
    close_window();

    // With the layout taken out again, the rest must equal the configuration from the beginning.
    const Json written = *parse_json(config_text());
    Json others = written;
    others.erase(std::string(config::WINDOW_LAYOUT));
    EXPECT_EQ(others, *parse_json(config));
    std::vector<std::string> keys;
    for (const auto& member : written.items()) keys.push_back(member.key());
    // Erasing the key above also hides where it stood, so the names are compared in order: the old
    // ones keep their places and the new one comes last.
    EXPECT_EQ(keys, (std::vector<std::string>{"feed_urls", "zusatz", "request_timeout_seconds",
                                              "update_last_attempt_date", "window_layout"}));
    // Looked up in the text itself, because a parsed number no longer shows whether it was written
    // as 20 or 20.0.
    EXPECT_NE(config_text().find("\"request_timeout_seconds\": 20.0,"), std::string::npos);

    open_shown();
    EXPECT_EQ(shown(), before);
}

TEST_F(WindowLayoutMemory, damaged_or_foreign_values_are_ignored_part_by_part) {
    write_config(checked_today());
    open_shown();
    // The layout without any stored values, which each damaged value below must lead back to.
    const ShownLayout first_start = shown();
    close_window();

    // Each entry spoils one thing. In the geometry entries only the width is wrong, so one bad
    // member discards the whole rectangle; 99999999999 does not fit a 32-bit int. Lists must have
    // exactly one number for each pane or column: two for a splitter, six for the widths, so five
    // and seven are both refused.
    const char* ignored[] = {
        R"("kaputt")",
        R"([1, 2])",
        R"({"x": 0, "y": 0, "width": "breit", "height": 800})",
        R"({"x": 0, "y": 0, "width": -5, "height": 800})",
        R"({"x": 0, "y": 0, "width": 99999999999, "height": 800})",
        R"({"x": 0, "y": 0, "width": 1300.5, "height": 800})",
        R"({"maximized": "ja"})",
        R"({"main_split": [100]})",
        R"({"main_split": [100, "viel"]})",
        R"({"right_split": [100, 200, 300]})",
        R"({"column_widths": [100, 100]})",
        R"({"column_widths": [100, 100, 100, 100, 100]})",  // a version without "Relevanz"
        R"({"column_widths": [100, 100, 100, 100, 100, 100, 100]})",
        R"({"column_widths": [100, 100, 100, 100, 100, -1]})",
        R"({"hidden_columns": "category"})",
    };
    for (const char* value : ignored) {
        SCOPED_TRACE(value);
        write_config(checked_today(std::string(R"(, "window_layout": )") + value));
        open_shown();
        EXPECT_EQ(shown(), first_start);
        // Deleted without close(), as this round has no layout to save and the next one writes its
        // own file.
        delete window.data();
    }

    // A sound part is taken even beside a damaged one.
    write_config(checked_today(R"(, "window_layout": {"width": "breit", "column_widths": [90, 91, 92, 93, 94, 95]})"));
    open_shown();
    // The bad width drops only the geometry, so everything but the columns stays as at the first
    // start. Of the stored 90 to 95, the 90 is not used, 91 and 94 go to columns 1 and 4, and 92,
    // 93 and 95 belong to columns hidden by default, which measure 0.
    ShownLayout expected = first_start;
    // The status mark keeps its width; hidden columns take theirs once shown.
    expected.column_widths = {first_start.column_widths[0], 91, 0, 0, 94, 0};
    EXPECT_EQ(shown(), expected);
    toggle_column("category");
    // The 95 was kept while the column was hidden and applies once it is shown.
    EXPECT_EQ(table().columnWidth(5), 95);
}

TEST_F(WindowLayoutMemory, a_position_off_every_screen_keeps_only_the_size) {
    // Parts of the last two would still be visible on a screen starting at 0,0: 760 - 600 = 160
    // pixels of height, and a strip of 1200 - 1150 = 50 pixels. They count as off screen because
    // their top left corner is outside.
    const char* off_screen[] = {
        R"({"x": 50000, "y": 40, "width": 1200, "height": 760})",
        R"({"x": 40, "y": -600, "width": 1200, "height": 760})",
        R"({"x": -1150, "y": 40, "width": 1200, "height": 760})",
    };
    for (const char* value : off_screen) {
        SCOPED_TRACE(value);
        write_config(checked_today(std::string(R"(, "window_layout": )") + value));
        open_shown();
        EXPECT_EQ(window->size(), QSize(1200, 760));
        const QRect screen = window->screen()->availableGeometry();
        // The corner must lie in the area left free by panels, so that the window can be reached
        // and moved.
        EXPECT_TRUE(screen.contains(window->geometry().topLeft()))
            << window->geometry().x() << ',' << window->geometry().y();
        delete window.data();
    }
}

TEST_F(WindowLayoutMemory, closing_writes_defaults_to_a_missing_file_and_leaves_a_damaged_one) {
    open_shown();
    wait_for_first_update_check();  // it has written its file; now it is gone
    fs::remove(folder / "config.json");
    close_window();
    const Json written = *parse_json(config_text());
    // The defaults have to be written along with the layout: a file without "feed_urls" stands for
    // no feeds, whereas a missing file stands for the default feed. A layout alone would therefore
    // empty the feed field at the next start.
    EXPECT_EQ(config::feed_urls(written), std::vector<std::string>{std::string(DEFAULT_FEED_URL)});
    EXPECT_EQ(config::keywords(written), DEFAULT_KEYWORDS);
    EXPECT_TRUE(written.contains(config::WINDOW_LAYOUT));

    // Two kinds of damage: the first is not valid JSON, the second parses but has a text where a
    // list belongs.
    for (const char* unusable : {"{\"feed_urls\": [\"https://eins.example/feed.xml\"",  // cut off
                                 "{\"feed_urls\": \"https://eins.example/feed.xml\"}"}) {
        open_shown();
        wait_for_first_update_check();
        // Replaced while the window is open, so it is the closing that meets the unusable file.
        write_config(unusable);
        close_window();
        EXPECT_EQ(config_text(), unusable);
        int config_files = 0;  // no copy kept aside either
        // Counts all names that begin with "config", so a renamed copy such as config.json.bak
        // would make it 2.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("config")) ++config_files;
        EXPECT_EQ(config_files, 1);
    }
}

TEST_F(WindowLayoutMemory, a_maximised_window_opens_maximised_over_its_normal_size) {
    write_config(checked_today());
    open_shown();
    // Gives the window a known normal size first, so the file can be checked for 1200 x 760 and
    // not the size of the maximised window.
    window->setGeometry(30, 40, 1200, 760);
    QTest::qWait(50);
    window->showMaximized();
    // The window system may carry out the change later, so the state is awaited before closing.
    ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
    close_window();
    const Json layout = parse_json(config_text())->at("window_layout");
    EXPECT_EQ(layout["maximized"], true);
    EXPECT_EQ(layout["width"], 1200);
    EXPECT_EQ(layout["height"], 760);

    open_shown();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->normalGeometry().size(), QSize(1200, 760));
}

TEST_F(WindowLayoutMemory, the_dividers_of_a_maximised_window_stay_put_from_start_to_start) {
    write_config(checked_today());
    open_shown();
    window->showMaximized();
    ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
    QTest::qWait(50);
    const QList<int> main_sizes = main_split().sizes();
    const QList<int> right_sizes = right_split().sizes();
    auto near = [](const QList<int>& shown, const QList<int>& saved) {
        // The size is tested first, which keeps the indexes in range. Two pixels either way are
        // allowed for rounding when the room is divided.
        return shown.size() == 2 && std::abs(shown[0] - saved[0]) <= 2 && std::abs(shown[1] - saved[1]) <= 2;
    };
    // Both starts are compared with the sizes from before the loop, not with the previous start,
    // so small shifts add up: 2 pixels lost at each start would make 4 at the second and fail.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        close_window();
        open_shown();
        ASSERT_TRUE(window->isMaximized());
        EXPECT_TRUE(near(main_split().sizes(), main_sizes)) << main_split().sizes()[0] << " / " << main_sizes[0];
        EXPECT_TRUE(near(right_split().sizes(), right_sizes)) << right_split().sizes()[0] << " / " << right_sizes[0];
    }
}

}  // namespace
}  // namespace tessholm::test

// The window fits the available area of the screen it opens on, at the
// first start and from a saved layout, on a small or strongly scaled screen.
#include "window/window_size.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

namespace tessholm::test {
namespace {

TEST(WindowSize, size_and_minimum_fit_the_available_area_inside_the_frame) {
    struct Case {
        QSize available;
        QSize size;
        QSize minimum;
    };
    const Case cases[] = {
        {{1920, 1160}, {1120, 720}, {860, 580}},  // room enough
        {{1366, 728}, {1120, 688}, {860, 580}},   // 1366 x 768 above its taskbar
        {{1120, 720}, {1104, 680}, {860, 580}},   // exactly the window's size: its frame too
        {{1067, 640}, {1051, 600}, {860, 580}},   // 1600 x 1000 at 150 %, above its taskbar
        {{800, 560}, {784, 520}, {784, 520}},     // smaller than the minimum, which gives way
    };
    for (const Case& c : cases) {
        const WindowSizes fitted = fitted_window_sizes(FIRST_WINDOW_SIZE, MINIMUM_WINDOW_SIZE, c.available, {16, 40});
        EXPECT_EQ(fitted.size, c.size) << c.available.width() << 'x' << c.available.height();
        EXPECT_EQ(fitted.minimum, c.minimum) << c.available.width() << 'x' << c.available.height();
    }
}

// The test screens (gui_test_main): a large one, and the 1366 x 728 area of a
// laptop screen beside it.
class WindowScreenFit : public WindowTest {
protected:
    static QScreen* laptop() {
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == "Laptop") return screen;
        return nullptr;
    }
};

TEST_F(WindowScreenFit, first_start_on_a_small_screen_shows_the_whole_window) {
    QScreen* screen = laptop();
    ASSERT_NE(screen, nullptr);
    window = new QMainWindow;
    window->setScreen(screen);
    app = new AlertApp(window, window_options(update_server));
    wait_for_table();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Room kept for a usual frame: 40 pixels for the title bar and borders.
    EXPECT_EQ(window->size(), QSize(1366 - 16, 728 - 40));
    EXPECT_EQ(window->minimumSize(), QSize(860, 580));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen->availableGeometry().contains(frame))
        << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
}

TEST_F(WindowScreenFit, a_saved_layout_larger_than_its_screen_is_made_to_fit) {
    write_config(R"({"window_layout": {"x": 1950, "y": 10, "width": 1600, "height": 1000}})");
    open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->screen(), laptop());
    EXPECT_EQ(window->size(), QSize(1366 - 16, 728 - 40));
    EXPECT_EQ(window->geometry().topLeft(), QPoint(1950, 10));
}

}  // namespace
}  // namespace tessholm::test

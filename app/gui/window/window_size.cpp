/*
 * Fits a window, frame included, into the available area of its screen. The arithmetic works on
 * plain QSize values, apart from the functions that ask a QWidget for its screen and frame;
 * resize_within_screen joins the two. centre_on_screen reads the window's current size, so it has
 * to follow the resize.
 */
#include "window/window_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tessholm {
namespace {

// Before a window is shown its frame is unknown: room for the borders and
// title bar of a usual desktop is kept.
constexpr QSize USUAL_FRAME(16, 40);

QSize frame_of(const QWidget& window) {
    if (!window.testAttribute(Qt::WA_WState_Created)) return USUAL_FRAME;
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    // isEmpty() holds when either side is zero or less, so a measured frame of 0 by 30 also gives
    // way to USUAL_FRAME.
    return frame.isEmpty() ? USUAL_FRAME : frame;
}

// The screen the window lies on, or opens on.
QScreen* screen_of(const QWidget& window) {
    QScreen* screen = window.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

WindowSizes fitted_window_sizes(QSize wanted, QSize minimum, QSize available, QSize frame) {
    // An area of 1366 by 728 less a frame of 16 by 40 leaves 1350 by 688, so a wanted 1120 by 720
    // becomes 1120 by 688. The floor of 1 by 1 keeps the room positive when the frame outgrows the
    // area.
    const QSize room = (available - frame).expandedTo(QSize(1, 1));
    return {wanted.boundedTo(room), minimum.boundedTo(room)};
}

QSize first_window_size(int content_width, QSize available) {
    return QSize(content_width, available.height() * 4 / 5).expandedTo(FIRST_WINDOW_SIZE);
}

QSize available_size(const QWidget& window) {
    const QScreen* screen = screen_of(window);
    return screen ? screen->availableGeometry().size() : QSize();
}

bool resize_within_screen(QWidget& window, QSize wanted) {
    const QScreen* screen = screen_of(window);
    if (screen == nullptr) {
        window.setMinimumSize(MINIMUM_WINDOW_SIZE);
        window.resize(wanted);
        return false;
    }
    const WindowSizes sizes =
        fitted_window_sizes(wanted, MINIMUM_WINDOW_SIZE, screen->availableGeometry().size(), frame_of(window));
    // The minimum goes first: Qt holds a resize to the minimum in force, and a larger earlier one
    // would stop the window from shrinking.
    window.setMinimumSize(sizes.minimum);
    window.resize(sizes.size);
    return sizes.size != wanted;
}

void centre_on_screen(QWidget& window) {
    const QScreen* screen = screen_of(window);
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QSize outer = window.size() + frame_of(window);
    window.move(available.x() + (available.width() - outer.width()) / 2,
                available.y() + (available.height() - outer.height()) / 2);
}

}  // namespace tessholm

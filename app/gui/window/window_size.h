// The window's size on the screen it opens on: as wanted, but never larger
// than the screen's available area (without the taskbar), so that a small or
// strongly scaled screen shows the whole window.
#pragma once

#include <QSize>

class QWidget;

namespace tessholm {

// The smallest first size; a larger screen gives a taller window, and a
// window wider where its content needs it.
inline constexpr QSize FIRST_WINDOW_SIZE(1120, 720);
inline constexpr QSize MINIMUM_WINDOW_SIZE(860, 580);

struct WindowSizes {
    QSize size;
    QSize minimum;
};

// The size and minimum size of a window whose frame (borders and title bar)
// takes `frame` on a screen with the `available` area: each bounded by the
// room the area leaves inside the frame.
WindowSizes fitted_window_sizes(QSize wanted, QSize minimum, QSize available, QSize frame);

// The window's size at its first start on a screen with the `available`
// area, before it is fitted to it: as wide as its content needs (whole
// headlines beside readable detail lines), as tall as four fifths of the
// area, and at least FIRST_WINDOW_SIZE.
QSize first_window_size(int content_width, QSize available);

// The available area of the screen the window lies on, or opens on; none
// without a screen.
QSize available_size(const QWidget& window);

// Gives the window the wanted size and MINIMUM_WINDOW_SIZE, both bounded by
// the available area of the screen it lies on; true when the size had to
// shrink.
bool resize_within_screen(QWidget& window, QSize wanted);

// Moves the window, frame and all, to the middle of its screen's available area.
void centre_on_screen(QWidget& window);

}  // namespace tessholm

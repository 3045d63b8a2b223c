// The window's layout kept between starts under the configuration key
// "window_layout", which the window alone writes: the window's size and
// position, whether it is maximised, the two divider positions, the widths
// of the topic table's columns other than the headline column (which takes
// the room that is left) and the columns the reader hid. Read from the configuration at start, written when the
// window closes.
#pragma once

#include "tessholm/json/json.h"

#include <QObject>

class QMainWindow;
class QSplitter;
class QTreeView;

namespace tessholm {

class TopicColumnLayout;
class WindowSettings;

struct WindowLayoutWidgets {
    QMainWindow* window;
    QSplitter* main_split;
    QSplitter* right_split;
    QTreeView* table;
    TopicColumnLayout* columns;
};

class WindowLayoutMemory : public QObject {
    Q_OBJECT

public:
    // Restores the layout that the settings hold, before the window is first
    // shown: each part that is missing, damaged or foreign (say, from a
    // version with other columns) is left as built, a position that lies
    // off every screen is not restored, and a size larger than its screen's
    // available area is made to fit. Saves the layout to the settings when
    // the window closes.
    WindowLayoutMemory(WindowLayoutWidgets widgets, WindowSettings& settings);

    // The layout as "window_layout" holds it.
    Json current_layout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _restore(const Json& layout);

    WindowLayoutWidgets widgets_;
    WindowSettings& settings_;
};

}  // namespace tessholm

// The window's layout kept between starts under the configuration key
// "window_layout", which the window alone writes: the window's size and
// position, whether it is maximised, the two divider positions and the widths
// of the topic table's columns before the headline column (which takes the
// room that is left). Read from the configuration at start, written when the
// window closes.
#pragma once

#include "tessholm/json/json.h"

#include <QObject>

#include <filesystem>

class QMainWindow;
class QSplitter;
class QTreeView;

namespace tessholm {

struct WindowLayoutWidgets {
    QMainWindow* window;
    QSplitter* main_split;
    QSplitter* right_split;
    QTreeView* table;
};

class WindowLayoutMemory : public QObject {
    Q_OBJECT

public:
    // Restores the layout that config holds, before the window is first
    // shown: each part that is missing, damaged or foreign (say, from a
    // version with other columns) is left as built, a position that lies
    // off every screen is not restored, and a size larger than its screen's
    // available area is made to fit. Saves the layout to root's
    // config.json when the window closes.
    WindowLayoutMemory(WindowLayoutWidgets widgets, const Json& config, std::filesystem::path root);

    // The layout as "window_layout" holds it.
    Json current_layout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _restore(const Json& layout);

    WindowLayoutWidgets widgets_;
    std::filesystem::path root_;
};

// Sets "window_layout" in root's config.json under the configuration lock,
// keeping every other key and value as the file holds them. A missing file is
// written with the configuration's defaults; an unusable one (read_config) is
// left alone. Throws FileError when the file cannot be written.
void save_window_layout(const std::filesystem::path& root, const Json& layout);

}  // namespace tessholm

// Exists for the window tests, the window snapshot and the table bench only;
// the program itself never includes it. They find the widgets by their object
// names and drive them as a user would; this is what they reach besides: the
// state behind the widgets and the steps a user cannot trigger at will.
#pragma once

#include "platform/tray_icon.h"
#include "settings/window_settings.h"
#include "topics/topic_board.h"
#include "window/alert_app.h"

#include <cstddef>
#include <utility>

namespace tessholm {

class AlertAppTestAccess {
public:
    // The runs: their queue (for posting a worker's message directly), their
    // workers, a reload under way, the last run's new ids, the schedule.
    static RunController& runs(AlertApp& app) { return *app.runs; }
    // The topics shown and what is read of them.
    static const TopicBoard& topic_board(const AlertApp& app) { return *app.board; }
    // The configuration as the window last read or saved it.
    static const WindowSettings& settings(const AlertApp& app) { return *app.settings; }
    // Refills the table on the window thread, as a worker's message does.
    static void fill_table(AlertApp& app, TableContent content) { app._fill_table(content); }
    // Clicks the latest tray notice, as the desktop reports it.
    static void click_notice(AlertApp& app) { emit app.tray->notice_clicked(); }
    // The tray icon's tooltip, also where the desktop has no tray.
    static QString tray_tooltip(const AlertApp& app) { return app.tray->tooltip(); }
};

}  // namespace tessholm

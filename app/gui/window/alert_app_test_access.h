// Exists for the window tests, the window snapshot and the table bench only;
// the program itself never includes it. They find the widgets by their object
// names and drive them as a user would; this is what they reach besides: the
// state behind the widgets and the steps a user cannot trigger at will.
#pragma once

#include "platform/tray_icon.h"
#include "topics/topic_board.h"
#include "window/alert_app.h"

#include <cstddef>
#include <utility>

namespace tessholm {

class AlertAppTestAccess {
public:
    // True while a reload's "table" message is awaited; a test sets it to
    // stand for a reload under way.
    static bool& table_load_pending(AlertApp& app) { return app.table_load_pending; }
    // The queue the workers post to, for posting a worker's message directly.
    static ResultQueue& result_queue(AlertApp& app) { return app.result_queue; }
    // The workers started and not yet seen to have returned.
    static std::size_t running_workers(const AlertApp& app) { return app.workers.running(); }
    // The configuration as the window last read or saved it.
    static const Json& config(const AlertApp& app) { return app.config; }
    // The ids of the articles the last fetch run found new.
    static const RecordIdSet& new_record_ids(const AlertApp& app) { return app.current_new_ids; }
    // The unread articles of the store, as unread_count_changed tells them.
    static std::size_t unread_article_count(const AlertApp& app) { return app.board->unread_article_count(); }
    // The topics shown and what is read of them.
    static const TopicBoard& topic_board(const AlertApp& app) { return *app.board; }
    // Reloads the store on a worker, as on opening.
    static void reload_table(AlertApp& app) { app._load_records_into_table(); }
    // Refills the table on the window thread, as a worker's message does.
    static void fill_table(AlertApp& app, TableContent content) { app._fill_table(std::move(content)); }
    // When the next automatic run is due; none while automatic fetching is off.
    static std::optional<std::chrono::system_clock::time_point> automatic_fetch_due(const AlertApp& app) {
        return app.fetch_schedule->next_due();
    }
    // Clicks the latest tray notice, as the desktop reports it.
    static void click_notice(AlertApp& app) { emit app.tray->notice_clicked(); }
    // The tray icon's tooltip, also where the desktop has no tray.
    static QString tray_tooltip(const AlertApp& app) { return app.tray->tooltip(); }
};

}  // namespace tessholm

// AlertApp: the main window's controller. It builds the window (feed group,
// action bar, topic pane, detail and link panes), wires them to the objects
// that do the work, and tells the user what happened:
// - WindowSettings: the configuration and the keys the window writes;
// - RunController: fetch runs, update checks and reloads of the store on
//   workers, and the automatic schedule;
// - TopicBoard: the records and topics shown and what is read of them.
// Building and wiring are in alert_app.cpp, telling in alert_app_telling.cpp.
//
// Destroying the controller (the window closes) stops a fetch run in progress
// and waits for every worker (RunController), then completes the write of
// the read state (TopicBoard).
#pragma once

#include "platform/desktop_services.h"
#include "runs/run_controller.h"
#include "settings/feed_list_check.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/update/manifest_transport.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QSplitter;

namespace tessholm {

class AutomaticFetchRow;
class ElidedLabel;
class DetailPane;
class FeedGroup;
class LinkPane;
class RunProgressPanel;
class TopicBoard;
class TopicPane;
class TrayIcon;
class WindowSettings;
struct TrayNotice;

inline constexpr int FIRST_UPDATE_CHECK_DELAY_MS = 400;
inline constexpr int CLOSE_AFTER_REQUIRED_UPDATE_MS = 100;

struct AlertAppOptions {
    // The program folder, absolute: the configuration, the store and the
    // reports live under it.
    std::filesystem::path root;
    // The folder that holds assets/ with the shipped resources.
    std::filesystem::path resource_root;
    // How the update check fetches the published version file.
    ManifestTransport update_transport = default_manifest_transport();
    // How long a fetch run waits while a run of another process holds the program folder.
    std::chrono::milliseconds fetch_lock_wait_limit = FOLDER_LOCK_WAIT_LIMIT;
    // How long a minute of the automatic fetch interval lasts, and the clock
    // that says when a run is due.
    std::chrono::milliseconds automatic_fetch_minute = std::chrono::minutes(1);
    WallClock clock = [] { return std::chrono::system_clock::now(); };
};

class AlertApp : public QObject {
    Q_OBJECT

public:
    // Builds the window's content on `window`, shows it and schedules the
    // first update check. The controller is a child of the window and lives
    // as long as it.
    //
    // The widgets a user works with carry object names, by which tests find
    // them: feed_text, fetch_button, report_button, save_button,
    // update_button, status_label, main_split, right_split, search_field,
    // topic_count_label, unread_only_box, mark_all_read_button, table,
    // detail, link_list, open_link_button, automatic_fetch_check,
    // automatic_fetch_minutes, fetch_at_start_check, heading_block,
    // feed_summary_button (the folded feed list), undo_button,
    // feed_failures_button; while a fetch run is in progress also
    // run_progress_bar and stop_button; a row's context menu topic_menu, the
    // headings' column_menu.
    AlertApp(QMainWindow* window, AlertAppOptions options);
    ~AlertApp() override;

signals:
    void status_changed(const QString& status);
    // The number of unread articles in the store changed.
    void unread_count_changed(int count);

private:
    friend class AlertAppTestAccess;

    // Building and wiring (alert_app.cpp).
    void _build_ui();
    QHBoxLayout* _build_action_bar();
    // The topic pane on the left and the detail pane above the link pane on the right.
    QSplitter* _build_panes(TopicPane* topic_pane);
    void _configure_window_icon();
    // The window's first size on its screen and the divider between the
    // table and the detail view: whole headlines beside readable lines.
    void _give_first_sizes();
    // F5 starts a fetch run, Ctrl+F goes to the search field, Ctrl+R marks
    // everything read, Esc empties the search or stops a run.
    void _install_shortcuts();
    void _connect_runs();
    void _connect_board();
    void _set_up_automatic_fetch();
    // The row's menu: mark read or unread, open the report.
    void _show_topic_menu(std::size_t position, const QPoint& global_point);
    // The topic's detail and links; shown with what was unread until now, it is read then.
    void _show_topic(std::size_t position);

    // Telling the user (alert_app_telling.cpp).
    // A new status replaces the message of the action before, and with it
    // the offer to take that action back.
    void _set_status(const QString& text);
    // Marks every topic read and offers to take it back.
    void _mark_all_read();
    void _undo_mark_all();
    // The last run's feed failures stay reachable beside the status until the next run.
    void _keep_feed_failures(const QString& box_text, std::size_t failed_count);
    // False when the feed list was refused or the configuration file could
    // not be written. A list with lines that are no feed addresses is
    // refused with a box that names them, and nothing is written.
    bool _save_feed_list();
    // The button's run: the feed field's list, saved first.
    void _start_fetch();
    // The run the schedule or "Beim Start abrufen" asks for, unless a box is open.
    void _start_automatic_fetch();
    void _tell_fetch_finished(FetchOutcome& outcome, bool automatic);
    // A failure of the run that just ended: a box after a run the user
    // started, a tray notice after an automatic one.
    void _tell_run_failure(bool automatic, MessageBoxKind kind, const QString& title, const QString& text);
    void _tell_update_state(const UpdateState& state);
    // A tray notice after a run that brought new articles, when the user is
    // not looking at the window.
    void _tell_news(std::int64_t new_count);
    void _show_notice(const TrayNotice& notice, std::optional<std::string> topic_id);
    // The window in front with the topic of the latest notice selected.
    void _bring_notice_topic_to_front();
    // Takes a store and its topics (newest first) and refills the table.
    void _fill_table(TableContent& content);
    // Hands an address from a feed to the browser when it is http or https.
    void _open_feed_address(const QString& address);
    void _open_report();
    // Status and box when the browser could not be started with an address.
    void _tell_not_opened(const QString& what, const QString& address);

    QMainWindow* window;
    std::filesystem::path root;
    std::filesystem::path resource_root;
    WindowSettings* settings = nullptr;
    RunController* runs = nullptr;
    TopicBoard* board = nullptr;
    // The topic the latest tray notice names, if any.
    std::optional<std::string> notice_topic_id;

    FeedGroup* feed_group = nullptr;
    QPushButton* fetch_button = nullptr;
    QPushButton* update_button = nullptr;
    ElidedLabel* status_label = nullptr;
    QPushButton* feed_failures_button = nullptr;
    QPushButton* undo_button = nullptr;
    // The box text naming the feeds the last run could not read.
    QString last_feed_failures;
    RunProgressPanel* run_progress = nullptr;
    TopicPane* topic_pane = nullptr;
    DetailPane* detail_pane = nullptr;
    LinkPane* link_pane = nullptr;
    QSplitter* main_split = nullptr;
    QSplitter* right_split = nullptr;
    AutomaticFetchRow* automatic_fetch_row = nullptr;
    TrayIcon* tray = nullptr;
};

}  // namespace tessholm

// AlertApp: the controller of the main window. It places the window's panes
// (feed group, topic pane, detail pane, link pane) and the action bar, wires
// them, and runs fetch runs, update checks and reloads of the store on
// worker threads it owns. Workers post their results to result_queue, whose
// wake-up has the window thread handle them one at a time.
//
// Only the window thread touches the widgets and the fields below; the
// workers get copies of their inputs and post one message each. Destroying
// the controller (the window closes) asks a fetch run in progress to stop
// and waits for every worker: a run then saves what it has analysed, so
// that store and reports agree when the window is gone.
#pragma once

#include "platform/desktop_services.h"
#include "runs/automatic_fetch_schedule.h"
#include "runs/owned_workers.h"
#include "runs/result_queue.h"
#include "settings/feed_list_check.h"
#include "tessholm/json/json.h"
#include "tessholm/records.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/topics/topics.h"
#include "tessholm/update/manifest_transport.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QSplitter;

namespace tessholm {

class AutomaticFetchRow;
class DetailPane;
class FeedGroup;
class LinkPane;
class RunFollowing;
class RunProgressPanel;
class TopicBoard;
class TopicPane;
class TrayIcon;
struct TrayNotice;

inline constexpr int FIRST_UPDATE_CHECK_DELAY_MS = 400;
inline constexpr int CLOSE_AFTER_REQUIRED_UPDATE_MS = 100;
// "Beim Start abrufen" fetches this long after the table has been filled.
inline constexpr int FETCH_AT_START_DELAY_MS = 500;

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
    // automatic_fetch_minutes, fetch_at_start_check; while a fetch run is in
    // progress also run_progress_bar and stop_button; a row's context menu topic_menu.
    AlertApp(QMainWindow* window, AlertAppOptions options);
    // Stops a fetch run in progress and waits for every worker.
    ~AlertApp() override;

signals:
    void status_changed(const QString& status);
    // The number of unread articles in the store changed.
    void unread_count_changed(int count);

private:
    friend class AlertAppTestAccess;

    // The window's content from top to bottom.
    void _build_ui();
    QHBoxLayout* _build_action_bar();
    // The topic pane on the left and the detail pane above the link pane on the right.
    QSplitter* _build_panes();
    void _configure_window_icon();
    // F5 starts a fetch run, Ctrl+F goes to the search field, Ctrl+R marks everything read.
    void _install_shortcuts();

    // False when the feed list was refused or the configuration file could
    // not be written.
    bool _save_current_config();
    // Saves a checked feed list; a list with lines that are no feed addresses
    // is refused with a box that names them, and nothing is written.
    bool _save_feed_list(const FeedListCheck& check);
    // The button's run: the feed field's list, saved first.
    void _start_fetch();
    // Starts the worker of a run over urls with the keywords of run_config.
    void _run_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note, bool automatic);
    void _start_update_check();
    // Handles the oldest message, unless a message is being handled (its box
    // runs an event loop of its own): the messages that arrive meanwhile are
    // taken one by one after it.
    void _take_result();
    void _handle_fetch_success(FetchOutcome& outcome);
    // However a fetch run ended: the fetch button back, the progress gone.
    void _end_fetch();
    void _apply_update_state(const UpdateState& state);
    void _set_status(const QString& text);
    // A failure of the run that just ended: a box after a run the user
    // started, a tray notice after an automatic one.
    void _tell_run_failure(bool automatic, MessageBoxKind kind, const QString& title, const QString& text);

    // Fetching by itself and telling of news in the tray.
    void _set_up_automatic_fetch();
    void _change_automatic_fetch(const AutomaticFetchSettings& settings);
    // The run the schedule or "Beim Start abrufen" asks for: the saved feed
    // list, no box. Skipped while a run is in progress, a box is open or a
    // run of another process holds the program folder.
    void _start_automatic_fetch();
    // A tray notice after a run that brought new articles, when the user is
    // not looking at the window.
    void _tell_news(std::int64_t new_count);
    void _show_notice(const TrayNotice& notice, std::optional<std::string> topic_id);
    // The window in front with the topic of the latest notice selected.
    void _bring_notice_topic_to_front();
    // The board's unread counts shown in the table, the tray and unread_count_changed.
    void _connect_board();

    // Reloads the store on a worker; its "table" message refills the table,
    // unless a fetch run's store has been shown meanwhile.
    void _load_records_into_table();
    // Takes the records and their topics (newest first) and refills the table.
    void _fill_table(TableContent content);
    // The topic's detail and links; shown with what was unread until now, it is read then.
    void _show_topic(std::size_t position);
    // The row's menu: mark read or unread, open the report.
    void _show_topic_menu(std::size_t position, const QPoint& global_point);

    // Hands an address from a feed to the browser when it is http or https.
    void _open_feed_address(const QString& address);
    void _open_report();
    // Status and box when the browser could not be started with an address.
    void _tell_not_opened(const QString& what, const QString& address);

    // The workers' work: they see nothing of the window but the queue.
    static void _fetch_work(ResultQueue& queue, std::filesystem::path root, std::filesystem::path resource_root,
                            std::vector<std::string> feed_urls, std::vector<std::string> keywords, PageReading pages,
                            std::chrono::milliseconds lock_wait_limit, std::shared_ptr<RunFollowing> following);
    static void _update_work(ResultQueue& queue, std::filesystem::path root, ManifestTransport transport);
    // The store at root grouped with new_ids: what a worker hands to the table.
    static TableContent _read_table_content(const std::filesystem::path& root, const RecordIdSet& new_ids);
    static void _table_work(ResultQueue& queue, std::filesystem::path root, RecordIdSet new_ids, bool with_read_state);

    QMainWindow* window;
    AlertAppOptions options_;
    Json config;
    ResultQueue result_queue;
    OwnedWorkers workers;
    RecordIdSet current_new_ids;
    TopicBoard* board = nullptr;
    // The fetch run in progress, if any: what stops it.
    std::shared_ptr<RunFollowing> fetch_following;
    bool update_check_running = false;
    bool fetch_running = false;
    bool fetch_automatic = false;         // the run in progress was not started by the user
    bool fetch_at_start_pending = false;  // "Beim Start abrufen" waits for the table
    // The topic the latest tray notice names, if any.
    std::optional<std::string> notice_topic_id;
    bool table_load_pending = false;  // a "table" message is awaited
    bool handling_result = false;     // a message is being handled

    FeedGroup* feed_group = nullptr;
    QPushButton* fetch_button = nullptr;
    QPushButton* update_button = nullptr;
    QLabel* status_label = nullptr;
    RunProgressPanel* run_progress = nullptr;
    TopicPane* topic_pane = nullptr;
    DetailPane* detail_pane = nullptr;
    LinkPane* link_pane = nullptr;
    AutomaticFetchRow* automatic_fetch_row = nullptr;
    AutomaticFetchSchedule* fetch_schedule = nullptr;
    TrayIcon* tray = nullptr;
};

}  // namespace tessholm

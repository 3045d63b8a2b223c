#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "runs/run_progress_panel.h"
#include "settings/feed_group.h"
#include "settings/feed_list_close_question.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"
#include "window/window_layout.h"
#include "window/window_size.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <mutex>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

AlertApp::AlertApp(QMainWindow* window_, AlertAppOptions options)
    : QObject(window_), window(window_), options_(std::move(options)) {
    window->setWindowTitle(QStringLiteral("Meldeboje – Tidenbrief"));
    // The desktop's own place for a new window may leave part of a window
    // that had to be made smaller off the screen.
    if (resize_within_screen(*window, FIRST_WINDOW_SIZE)) centre_on_screen(*window);
    _configure_window_icon();
    ConfigReading reading;
    {
        std::lock_guard lock(config_lock());
        reading = read_config(options_.root);
    }
    // An unusable file shows only what could be read of it and stays as it is
    // until the user saves.
    config = std::move(reading.config);
    board = new TopicBoard(options_.root, this);
    _build_ui();
    _set_up_automatic_fetch();
    _connect_board();
    _install_shortcuts();
    new WindowLayoutMemory({window, window->findChild<QSplitter*>(QStringLiteral("main_split")),
                            window->findChild<QSplitter*>(QStringLiteral("right_split")), &topic_pane->table()},
                           config, options_.root);
    // Made last of the window's watchers: a close it stops reaches none of them.
    new FeedListCloseQuestion(
        window,
        [this] {
            const FeedListCheck check = check_feed_list(feed_group->feed_text());
            return !check.problems.isEmpty() || check.urls != config::feed_urls(config);
        },
        [this] { return _save_current_config(); });
    // The one way a worker's message reaches the window thread: posting it
    // wakes the window, which handles it as soon as its loop runs.
    result_queue.set_wake_up(
        [this] { QMetaObject::invokeMethod(this, &AlertApp::_take_result, Qt::QueuedConnection); });
    if (!reading.problem.empty()) _set_status(to_qstring(unusable_config_message(reading.problem)));
    _load_records_into_table();
    window->show();
    QTimer::singleShot(FIRST_UPDATE_CHECK_DELAY_MS, this, &AlertApp::_start_update_check);
}

AlertApp::~AlertApp() {
    // What the workers post from now on is left unread.
    result_queue.set_wake_up({});
    // A run asked to stop ends its requests at once and saves what it has
    // analysed; a write it has begun is completed. The update check ends
    // within its time limit, a reload of the store when it has read it.
    if (fetch_following) fetch_following->stop.request_stop();
    workers.wait_for_all();
    // The board, a child, completes the write of the latest read state.
}

void AlertApp::_configure_window_icon() {
    const fs::path icon_path = options_.resource_root / "assets" / "tessholm_alert_logo.ico";
    std::error_code error;
    if (!fs::is_regular_file(icon_path, error)) return;
    QIcon icon(path_to_qstring(icon_path));
    // A file the toolkit cannot read leaves the default icon in place.
    if (icon.availableSizes().isEmpty()) return;
    QApplication::setWindowIcon(icon);
    window->setWindowIcon(icon);
}

void AlertApp::_set_status(const QString& text) {
    status_label->setText(text);
    emit status_changed(text);
}

}  // namespace tessholm

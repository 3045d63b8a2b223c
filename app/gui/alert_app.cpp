#include "alert_app.h"

#include "qt_text.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "window_layout.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>

#include <mutex>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

AlertApp::AlertApp(QMainWindow* window_, AlertAppOptions options)
    : QObject(window_), window(window_), options_(std::move(options)) {
    window->setWindowTitle(QStringLiteral("Meldeboje – Tidenbrief"));
    window->resize(1120, 720);
    window->setMinimumSize(860, 580);
    _configure_window_icon();
    ConfigReading reading;
    {
        std::lock_guard lock(config_lock());
        reading = read_config(options_.root);
    }
    // An unusable file shows only what could be read of it and stays as it is
    // until the user saves.
    config = std::move(reading.config);
    _build_ui();
    _install_shortcuts();
    new WindowLayoutMemory({window, window->findChild<QSplitter*>(QStringLiteral("main_split")),
                            window->findChild<QSplitter*>(QStringLiteral("right_split")), table},
                           config, options_.root);
    // A worker's message is handled as soon as it is posted; the poll stays for
    // the messages that arrive while a box is open.
    result_queue->set_wake_up(
        [this] { QMetaObject::invokeMethod(this, &AlertApp::_take_result, Qt::QueuedConnection); });
    if (!reading.problem.empty()) _set_status(to_qstring(unusable_config_message(reading.problem)));
    _load_records_into_table();
    window->show();
    QTimer::singleShot(POLL_INTERVAL_MS, this, &AlertApp::_poll_results);
    QTimer::singleShot(FIRST_UPDATE_CHECK_DELAY_MS, this, &AlertApp::_start_update_check);
}

// Workers may outlive the window: they must not wake it once it is gone.
AlertApp::~AlertApp() { result_queue->set_wake_up({}); }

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

bool AlertApp::eventFilter(QObject* watched, QEvent* event) {
    // A double click with the first mouse button on the link list opens a link.
    if (watched == link_list->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _open_selected_link();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessholm

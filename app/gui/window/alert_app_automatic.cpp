// Fetching by itself: the settings row, the schedule and the runs it starts,
// which tell their failures in the status line and the tray instead of a box.
#include "window/alert_app.h"

#include "platform/tray_icon.h"
#include "settings/automatic_fetch_row.h"
#include "settings/feed_group.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "tessholm/store/folder_lock.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <exception>
#include <mutex>

namespace tessholm {
namespace {

// True while a run of another process holds the program folder; looks without waiting.
bool folder_held_elsewhere(const std::filesystem::path& root) {
    try {
        FolderLockWait no_wait;
        no_wait.limit = std::chrono::milliseconds(0);
        const FolderLock lock(folder_lock_path(root), no_wait);
        return false;
    } catch (const FolderLockTimeout&) {
        return true;
    } catch (const std::exception&) {
        return false;  // a lock file that cannot be opened: the run itself tells
    }
}

}  // namespace

void AlertApp::_set_up_automatic_fetch() {
    const AutomaticFetchSettings settings = automatic_fetch_settings(config);
    automatic_fetch_row = new AutomaticFetchRow(settings);
    feed_group->add_setting_row(automatic_fetch_row);
    fetch_schedule = new AutomaticFetchSchedule(options_.automatic_fetch_minute, options_.clock, this);
    fetch_schedule->apply(settings);
    fetch_at_start_pending = settings.at_start;
    connect(fetch_schedule, &AutomaticFetchSchedule::due, this, &AlertApp::_start_automatic_fetch);
    connect(automatic_fetch_row, &AutomaticFetchRow::settings_changed, this, &AlertApp::_change_automatic_fetch);
    tray = new TrayIcon(window->windowIcon(), this);
    connect(tray, &TrayIcon::notice_clicked, this, &AlertApp::_bring_notice_topic_to_front);
}

void AlertApp::_change_automatic_fetch(const AutomaticFetchSettings& settings) {
    fetch_schedule->apply(settings);
    try {
        save_automatic_fetch_settings(options_.root, settings);
    } catch (const std::exception&) {
        _set_status(QStringLiteral("Die Einstellung zum automatischen Abruf konnte nicht gespeichert werden."));
    }
}

void AlertApp::_start_automatic_fetch() {
    // Skipped, not put off: the next run comes at its own time. A box open
    // runs an event loop of its own, in which the schedule still ticks.
    if (fetch_running || handling_result || QApplication::activeModalWidget()) return;
    if (folder_held_elsewhere(options_.root)) return;
    // The saved list, never the field's: an edit the user has not saved is
    // neither written nor used behind their back.
    Json saved;
    {
        std::lock_guard lock(config_lock());
        saved = read_config(options_.root).config;
    }
    std::vector<std::string> urls = config::feed_urls(saved);
    if (urls.empty()) {
        _set_status(QStringLiteral("Automatischer Abruf nicht möglich: Feed-URL fehlt."));
        _show_notice({QStringLiteral("Feed-URL fehlt"),
                      QStringLiteral("Bitte zuerst mindestens eine Google-News-RSS-URL eintragen und die "
                                     "Konfiguration speichern.")},
                     std::nullopt);
        return;
    }
    _run_fetch(std::move(urls), saved, {}, true);
}

void AlertApp::_tell_run_failure(bool automatic, MessageBoxKind kind, const QString& title, const QString& text) {
    if (automatic) _show_notice({title, text}, std::nullopt);
    else show_message_box(window, kind, title, text);
}

}  // namespace tessholm

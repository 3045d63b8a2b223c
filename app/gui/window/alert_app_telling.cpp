// Telling the user: the status line, boxes and tray notices for the feed
// list, runs, update checks and links, and refilling the table with news.
#include "window/alert_app.h"

#include "parts/elided_label.h"
#include "parts/qt_text.h"
#include "parts/title_markup.h"
#include "platform/desktop_services.h"
#include "platform/tray_icon.h"
#include "runs/feed_failures.h"
#include "runs/update_required_box.h"
#include "settings/feed_group.h"
#include "settings/window_settings.h"
#include "tessholm/reports/reports.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/update/app_version.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;
namespace {

// "1 Thema", "2 Themen".
QString counted_topics(std::size_t count) {
    return count == 1 ? QStringLiteral("1 Thema") : QStringLiteral("%1 Themen").arg(count);
}

}  // namespace

void AlertApp::_set_status(const QString& text) {
    status_label->set_full_text(text);
    undo_button->hide();
    emit status_changed(text);
}

void AlertApp::_mark_all_read() {
    const std::size_t topics = board->mark_all_read();
    if (topics == 0) return;
    _set_status(counted_topics(topics) + QStringLiteral(" als gelesen markiert."));
    undo_button->show();
}

void AlertApp::_undo_mark_all() {
    if (!board->can_undo_mark_all()) return;
    _set_status(QStringLiteral("Rückgängig gemacht: %1 wieder ungelesen.").arg(counted_topics(board->undo_mark_all())));
}

void AlertApp::_keep_feed_failures(const QString& box_text, std::size_t failed_count) {
    last_feed_failures = box_text;
    feed_failures_button->setText(QStringLiteral("%1 Feed-Fehler").arg(failed_count));
    feed_failures_button->setToolTip(QStringLiteral("Die Feeds zeigen, die der letzte Abruf nicht lesen konnte"));
    feed_failures_button->setVisible(failed_count > 0);
}

bool AlertApp::_save_feed_list() {
    const FeedListCheck check = check_feed_list(feed_group->feed_text());
    if (!check.problems.isEmpty()) {
        show_message_box(
            window, MessageBoxKind::warning, QStringLiteral("Ungültige Feed-Adresse"),
            check.problems.join(QLatin1Char('\n')) + QStringLiteral("\n\nDie Feed-Liste wurde nicht gespeichert."));
        return false;
    }
    fs::path kept;
    try {
        kept = settings->save_feed_urls(check.urls);
    } catch (const std::exception&) {
        return false;  // not written: nothing changes, nothing starts
    }
    QString saved = kept.empty() ? QStringLiteral("Konfiguration gespeichert.")
                                 : QStringLiteral("Konfiguration gespeichert; die alte Datei liegt als %1 bereit.")
                                       .arg(path_to_qstring(kept.filename()));
    if (const QString note = duplicate_note(check.duplicate_lines); !note.isEmpty()) saved += QLatin1Char(' ') + note;
    _set_status(saved);
    if (!check.urls.empty()) feed_group->fold(check.urls);
    return true;
}

void AlertApp::_start_fetch() {
    if (runs->fetch_running()) return;
    const FeedListCheck check = check_feed_list(feed_group->feed_text());
    if (check.urls.empty() && check.problems.isEmpty()) {
        show_message_box(window, MessageBoxKind::information, NO_FEED_TITLE, no_feed_hint(false));
        return;
    }
    if (!_save_feed_list()) return;
    runs->start_fetch(check.urls, settings->config(), duplicate_note(check.duplicate_lines));
}

void AlertApp::_start_automatic_fetch() {
    // A box open runs an event loop of its own, in which the schedule still
    // ticks: the run is skipped, not put off.
    if (QApplication::activeModalWidget()) return;
    // The saved list, never the field's: an edit the user has not saved is
    // neither written nor used behind their back.
    if (runs->start_automatic_fetch(settings->read_saved()) != AutomaticStart::no_feed) return;
    _set_status(QStringLiteral("Automatischer Abruf nicht möglich: Feed-URL fehlt."));
    _show_notice({NO_FEED_TITLE, no_feed_hint(true)}, std::nullopt);
}

void AlertApp::_tell_fetch_finished(FetchOutcome& outcome, bool automatic) {
    const FetchResult& result = outcome.result;
    QString status = QStringLiteral("Fertig: %1 neue Artikel, %2 insgesamt, Themen gruppiert.")
                         .arg(result.new_count)
                         .arg(result.total_count);
    if (result.stopped) status = QStringLiteral("Abgebrochen: %1 neue Artikel gespeichert.").arg(result.new_count);
    if (!result.feed_errors.empty())
        status += QStringLiteral(" ") + feed_failures_status(result.feed_errors.size(), outcome.feed_count);
    if (!result.store_notice.empty()) status += QStringLiteral(" ") + to_qstring(result.store_notice);
    _set_status(status);
    // The store as the run saved it, grouped by the run with its new ids.
    _fill_table(outcome.table);
    const QPointer<AlertApp> self(this);
    const QString failures = feed_failures_text(result.feed_errors, outcome.feed_count);
    _keep_feed_failures(failures, result.feed_errors.size());
    if (!result.feed_errors.empty())
        _tell_run_failure(automatic, MessageBoxKind::warning, QStringLiteral("Abruf mit Feed-Fehlern"), failures);
    // After the failure, so that clicking the latest notice leads to the news;
    // the window may have been closed while a box was open.
    if (self) _tell_news(result.new_count);
}

void AlertApp::_tell_run_failure(bool automatic, MessageBoxKind kind, const QString& title, const QString& text) {
    if (automatic) _show_notice({title, text}, std::nullopt);
    else show_message_box(window, kind, title, text);
}

void AlertApp::_tell_update_state(const UpdateState& state) {
    if (state.required) {
        show_update_required_box(window, state, UpdateRequiredMoment::window_open);
        QTimer::singleShot(CLOSE_AFTER_REQUIRED_UPDATE_MS, window, &QObject::deleteLater);
    } else if (!state.available_version.empty()) {
        const QString version = to_qstring(state.available_version);
        if (state.days_remaining)
            _set_status(QStringLiteral("Update %1 verfügbar – noch %2 Tage bis zur Updatepflicht.")
                            .arg(version)
                            .arg(*state.days_remaining));
        else  // a stored first-seen value that is no date starts no period
            _set_status(QStringLiteral("Update %1 verfügbar – keine Updatefrist gestartet.").arg(version));
    } else if (state.checked_online) {
        _set_status(QStringLiteral("Version %1 ist aktuell.").arg(to_qstring(APP_VERSION)));
    } else if (!state.check_error.empty()) {
        _set_status(QStringLiteral("Update-Prüfung derzeit nicht erreichbar; keine Updatefrist gestartet."));
    }
}

void AlertApp::_tell_news(std::int64_t new_count) {
    // Topics come newest first: the first one holding an article of the run.
    const RecordIdSet& new_ids = runs->new_record_ids();
    const auto holds_news = [&new_ids](const TopicGroup& topic) {
        return std::any_of(topic.article_ids.begin(), topic.article_ids.end(),
                           [&new_ids](const std::string& id) { return new_ids.contains(id); });
    };
    const std::vector<TopicGroup>& topics = board->topics();
    const auto newest = std::find_if(topics.begin(), topics.end(), holds_news);
    if (newest == topics.end()) return;
    const bool in_view = window->isActiveWindow() && !window->isMinimized();
    if (auto notice = news_notice(new_count, in_view, plain_title(to_qstring(newest->label))))
        _show_notice(*notice, newest->topic_id);
}

void AlertApp::_show_notice(const TrayNotice& notice, std::optional<std::string> topic_id) {
    notice_topic_id = std::move(topic_id);
    tray->show_notice(notice);
}

void AlertApp::_bring_notice_topic_to_front() {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (!notice_topic_id) return;
    // The table may have been refilled since the notice: the topic is found by its id.
    if (const auto position = board->position_of(*notice_topic_id)) topic_pane->select_topic(*position);
}

void AlertApp::_fill_table(TableContent& content) {
    prepare_for_window(content);
    // Newest topic first, as grouped; the table does not use the report's order.
    board->take(content);
    // The refill clears the table's selection, which leaves the detail view
    // and the links as they are. The user's sort and search stay as they were.
    topic_pane->show_topics(std::move(content.row_cells), std::move(content.search_texts), board->unread_counts());
    topic_pane->make_first_row_current();
}

void AlertApp::_open_feed_address(const QString& address) {
    // Addresses come from feeds: only web addresses go to the browser, never
    // javascript:, file: or the address of a local program.
    const QUrl url(address);
    if (!is_web_address(url)) {
        _set_status(QStringLiteral("Link nicht geöffnet: Nur http- und https-Adressen werden im Browser geöffnet."));
        return;
    }
    if (open_address(url)) _set_status(QStringLiteral("Link im Browser geöffnet."));
    else _tell_not_opened(QStringLiteral("Link"), address);
}

void AlertApp::_open_report() {
    const fs::path report = root / HTML_REPORT_FILE_NAME;
    std::error_code error;
    // While a fetch run is in progress it writes the report itself; the lock
    // (taken only when free) tells of a run in another process, which writes it.
    if (!fs::exists(report, error) && !runs->fetch_running()) {
        try {
            // Not written while a run of another process holds the folder: that run writes it.
            with_folder_if_free(root, [this] {
                write_html_report(root, load_records(root), {}, runs->new_record_ids(), resource_root);
            });
        } catch (const std::exception&) {
            return;  // no report, no browser
        }
    }
    // The program folder is absolute.
    if (open_address(QUrl::fromLocalFile(path_to_qstring(report))))
        _set_status(QStringLiteral("Bericht im Browser geöffnet."));
    else _tell_not_opened(QStringLiteral("Bericht"), QDir::toNativeSeparators(path_to_qstring(report)));
}

void AlertApp::_tell_not_opened(const QString& what, const QString& address) {
    _set_status(QStringLiteral("%1 konnte nicht geöffnet werden: %2").arg(what, address));
    show_message_box(
        window, MessageBoxKind::warning, QStringLiteral("%1 konnte nicht geöffnet werden").arg(what),
        QStringLiteral("Der Standardbrowser ließ sich mit dieser Adresse nicht starten:\n\n%1").arg(address));
}

}  // namespace tessholm

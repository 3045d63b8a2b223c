// The window's actions: saving the feed list, starting fetch runs and update
// checks, and handling their results on the window thread.
#include "window/alert_app.h"

#include "parts/qt_text.h"
#include "platform/desktop_services.h"
#include "runs/feed_failures.h"
#include "runs/run_progress_panel.h"
#include "runs/update_required_box.h"
#include "settings/feed_group.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_check.h"
#include "topics/topic_board.h"
#include "topics/topic_pane.h"

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <mutex>

namespace tessholm {

namespace {

const QString FETCHING_STATUS = QStringLiteral("Feeds werden abgerufen und neue Artikel werden bewertet ...");

// A status text with the note on dropped repeats of the feed list after it.
QString with_note(const QString& status, const QString& note) {
    return note.isEmpty() ? status : status + QLatin1Char(' ') + note;
}

}  // namespace

bool AlertApp::_save_current_config() { return _save_feed_list(check_feed_list(feed_group->feed_text())); }

bool AlertApp::_save_feed_list(const FeedListCheck& check) {
    if (!check.problems.isEmpty()) {
        show_message_box(
            window, MessageBoxKind::warning, QStringLiteral("Ungültige Feed-Adresse"),
            check.problems.join(QLatin1Char('\n')) + QStringLiteral("\n\nDie Feed-Liste wurde nicht gespeichert."));
        return false;
    }
    std::filesystem::path kept;
    try {
        // Read afresh under the lock so that the update keys the update check
        // may have written meanwhile are kept. Of an unusable file only what
        // could be read is kept; the file itself is kept aside.
        std::lock_guard lock(config_lock());
        Json fresh = load_config(options_.root);
        config::set_feed_urls(fresh, check.urls);
        kept = save_config(options_.root, fresh);
        config = std::move(fresh);
    } catch (const std::exception&) {
        return false;  // not written: nothing changes, nothing starts
    }
    const QString saved = kept.empty()
                              ? QStringLiteral("Konfiguration gespeichert.")
                              : QStringLiteral("Konfiguration gespeichert; die alte Datei liegt als %1 bereit.")
                                    .arg(path_to_qstring(kept.filename()));
    _set_status(with_note(saved, duplicate_note(check.duplicate_lines)));
    return true;
}

void AlertApp::_start_fetch() {
    if (fetch_running) return;
    FeedListCheck check = check_feed_list(feed_group->feed_text());
    if (check.urls.empty() && check.problems.isEmpty()) {
        show_message_box(window, MessageBoxKind::information, QStringLiteral("Feed-URL fehlt"),
                         QStringLiteral("Bitte zuerst mindestens eine Google-News-RSS-URL eintragen."));
        return;
    }
    if (!_save_feed_list(check)) return;
    _run_fetch(std::move(check.urls), config, duplicate_note(check.duplicate_lines), false);
}

void AlertApp::_run_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note,
                          bool automatic) {
    std::vector<std::string> keywords = config::keywords(run_config);
    PageReading pages;
    pages.google.news_service_url = config::google_news_service_url(run_config);
    pages.text_mode = config::article_text_mode(run_config);

    fetch_running = true;
    fetch_automatic = automatic;
    fetch_button->setEnabled(false);
    _set_status(with_note(FETCHING_STATUS, status_note));
    fetch_following = std::make_shared<RunFollowing>();
    run_progress->begin(fetch_following);
    workers.start([queue = &result_queue, root = options_.root, resource_root = options_.resource_root,
                   urls = std::move(urls), keywords = std::move(keywords), pages = std::move(pages),
                   lock_wait_limit = options_.fetch_lock_wait_limit, following = fetch_following]() mutable {
        _fetch_work(*queue, root, resource_root, std::move(urls), std::move(keywords), std::move(pages),
                    lock_wait_limit, std::move(following));
    });
}

void AlertApp::_fetch_work(ResultQueue& queue, std::filesystem::path root, std::filesystem::path resource_root,
                           std::vector<std::string> feed_urls, std::vector<std::string> keywords, PageReading pages,
                           std::chrono::milliseconds lock_wait_limit, std::shared_ptr<RunFollowing> following) {
    try {
        FolderLockWait lock_wait;
        lock_wait.limit = lock_wait_limit;
        lock_wait.on_waiting = [&queue](bool waiting) {
            queue.post({ResultKind::status, waiting ? std::string(WAITING_FOR_OTHER_RUN) : to_utf8(FETCHING_STATUS)});
        };
        // The run hands over the store as it saved it, already grouped.
        FetchRunOutcome run = process_feeds_with_topics({.root = root,
                                                         .feeds = feed_urls,
                                                         .keywords = keywords,
                                                         .resource_root = resource_root,
                                                         .lock_wait = lock_wait,
                                                         .pages = pages,
                                                         .control = following->control()});
        FetchOutcome outcome{std::move(run.result), TableContent{std::move(run.records), std::move(run.topics)},
                             feed_urls.size()};
        prepare_for_window(outcome.table);
        queue.post({ResultKind::success, std::move(outcome)});
    } catch (const FolderLockWaitStopped& stopped) {
        queue.post({ResultKind::stopped_before_start, std::string(stopped.what())});
    } catch (const std::exception& failure) {
        queue.post({ResultKind::error, std::string(failure.what())});
    } catch (...) {
        queue.post({ResultKind::error, std::string("Unbekannter Fehler beim Abruf.")});
    }
}

void AlertApp::_start_update_check() {
    if (update_check_running) return;
    update_check_running = true;
    update_button->setEnabled(false);
    workers.start([queue = &result_queue, root = options_.root, transport = options_.update_transport] {
        _update_work(*queue, root, transport);
    });
}

void AlertApp::_update_work(ResultQueue& queue, std::filesystem::path root, ManifestTransport transport) {
    // The check records every failure itself and never throws.
    queue.post({ResultKind::update,
                check_for_updates(root, APP_VERSION, std::nullopt, UPDATE_CHECK_TIMEOUT_SECONDS, transport)});
}

void AlertApp::_take_result() {
    if (handling_result) return;
    // A modal box below runs its own event loop; this controller may be gone
    // when it returns if the window was destroyed meanwhile.
    QPointer<AlertApp> self(this);
    handling_result = true;
    if (std::optional<ResultMessage> message = result_queue.try_take()) {
        switch (message->kind) {
            case ResultKind::update:
                update_check_running = false;
                update_button->setEnabled(true);
                _apply_update_state(std::get<UpdateState>(message->payload));
                break;
            case ResultKind::error: {
                const bool automatic = fetch_automatic;
                const QString failure = to_qstring(std::get<std::string>(message->payload));
                _end_fetch();
                // Without a box the status line names the failure itself.
                _set_status(automatic ? QStringLiteral("Fehler beim automatischen Abruf: %1").arg(failure)
                                      : QStringLiteral("Fehler beim Abruf."));
                _tell_run_failure(automatic, MessageBoxKind::error, QStringLiteral("Abruf fehlgeschlagen"), failure);
                break;
            }
            case ResultKind::stopped_before_start:
                // The user asked for it and the table still shows the store as it is: no box.
                _end_fetch();
                _set_status(to_qstring(std::get<std::string>(message->payload)));
                break;
            case ResultKind::success: _handle_fetch_success(std::get<FetchOutcome>(message->payload)); break;
            case ResultKind::status:
                if (fetch_running) _set_status(to_qstring(std::get<std::string>(message->payload)));
                break;
            case ResultKind::table: {
                auto& content = std::get<TableContent>(message->payload);
                if (table_load_pending) {
                    table_load_pending = false;
                    _fill_table(std::move(content));
                } else if (content.read_state && !board->read_state_loaded()) {
                    // A run's store is shown already; the read state still counts.
                    board->take_read_state(*content.read_state);
                }
                break;
            }
        }
    }
    if (!self) return;
    handling_result = false;
    // Messages that arrived while a box was open were not taken when they woke the window.
    if (!result_queue.empty()) QMetaObject::invokeMethod(this, &AlertApp::_take_result, Qt::QueuedConnection);
}

void AlertApp::_handle_fetch_success(FetchOutcome& outcome) {
    const FetchResult& result = outcome.result;
    const bool automatic = fetch_automatic;
    _end_fetch();
    current_new_ids = RecordIdSet(result.new_record_ids.begin(), result.new_record_ids.end());
    QString status = QStringLiteral("Fertig: %1 neue Artikel, %2 insgesamt, Themen gruppiert.")
                         .arg(result.new_count)
                         .arg(result.total_count);
    if (result.stopped) status = QStringLiteral("Abgebrochen: %1 neue Artikel gespeichert.").arg(result.new_count);
    if (!result.feed_errors.empty())
        status += QStringLiteral(" ") + feed_failures_status(result.feed_errors.size(), outcome.feed_count);
    if (!result.store_notice.empty()) status += QStringLiteral(" ") + to_qstring(result.store_notice);
    _set_status(status);
    // The store as the run saved it, grouped by the run with its new ids; a
    // reload of the store still under way would show an older one.
    table_load_pending = false;
    _fill_table(std::move(outcome.table));
    const QPointer<AlertApp> self(this);
    if (!result.feed_errors.empty())
        _tell_run_failure(automatic, MessageBoxKind::warning, QStringLiteral("Abruf mit Feed-Fehlern"),
                          feed_failures_text(result.feed_errors, outcome.feed_count));
    // After the failure, so that clicking the latest notice leads to the news;
    // the window may have been closed while a box was open.
    if (self) _tell_news(result.new_count);
}

void AlertApp::_end_fetch() {
    fetch_running = false;
    fetch_automatic = false;
    fetch_following.reset();
    fetch_button->setEnabled(true);
    run_progress->end();
}

void AlertApp::_apply_update_state(const UpdateState& state) {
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

}  // namespace tessholm

#include "runs/run_controller.h"

#include "parts/qt_text.h"
#include "tessholm/parallel_work.h"
#include "tessholm/store/article_store.h"
#include "tessholm/store/config.h"
#include "tessholm/topics/topics.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_check.h"

#include <QPointer>
#include <QTimer>

#include <exception>
#include <future>
#include <utility>

namespace tessholm {
namespace {

const QString FETCHING_STATUS = QStringLiteral("Feeds werden abgerufen und neue Artikel werden bewertet ...");

// A status text with the note on dropped repeats of the feed list after it.
QString with_note(const QString& status, const QString& note) {
    return note.isEmpty() ? status : status + QLatin1Char(' ') + note;
}

}  // namespace

bool with_folder_if_free(const std::filesystem::path& root, const std::function<void()>& work) {
    FolderLockWait no_wait;
    no_wait.limit = std::chrono::milliseconds(0);
    try {
        const FolderLock lock(folder_lock_path(root), no_wait);
        work();
        return true;
    } catch (const FolderLockTimeout&) {
        return false;
    }
}

bool folder_held_elsewhere(const std::filesystem::path& root) {
    try {
        return !with_folder_if_free(root, [] {});
    } catch (const std::exception&) {
        return false;
    }
}

RunController::RunController(RunControllerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    schedule_ = new AutomaticFetchSchedule(options_.automatic_fetch_minute, options_.clock, this);
    connect(schedule_, &AutomaticFetchSchedule::due, this, &RunController::automatic_run_due);
    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(PROGRESS_INTERVAL_MS);
    connect(progress_timer_, &QTimer::timeout, this, &RunController::_tell_progress);
    // The one way a worker's message reaches the window thread: posting it
    // wakes the window, which handles it as soon as its loop runs.
    queue_.set_wake_up(
        [this] { QMetaObject::invokeMethod(this, &RunController::_take_message, Qt::QueuedConnection); });
}

RunController::~RunController() {
    // What the workers post from now on is left unread.
    queue_.set_wake_up({});
    // A run asked to stop ends its requests at once and saves what it has
    // analysed; a write it has begun is completed. The update check ends
    // within its time limit, a reload of the store when it has read it.
    if (following_) following_->stop.request_stop();
    workers_.wait_for_all();
}

void RunController::start_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note) {
    _start_fetch(std::move(urls), run_config, status_note, false);
}

void RunController::_start_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note,
                                 bool automatic) {
    if (fetch_running()) return;
    std::vector<std::string> keywords = config::keywords(run_config);
    PageReading pages;
    pages.google.news_service_url = config::google_news_service_url(run_config);
    pages.text_mode = config::article_text_mode(run_config);

    following_ = std::make_shared<RunFollowing>();
    fetch_automatic_ = automatic;
    progress_timer_->start();
    emit fetch_started(with_note(FETCHING_STATUS, status_note));
    workers_.start([queue = &queue_, root = options_.root, resource_root = options_.resource_root,
                    urls = std::move(urls), keywords = std::move(keywords), pages = std::move(pages),
                    lock_wait_limit = options_.fetch_lock_wait_limit, following = following_]() mutable {
        _fetch_work(*queue, root, resource_root, std::move(urls), std::move(keywords), std::move(pages),
                    lock_wait_limit, std::move(following));
    });
}

void RunController::stop_fetch() {
    if (following_) following_->stop.request_stop();
}

void RunController::_tell_progress() {
    if (!following_ || following_->stop.stop_requested()) return;
    if (const std::optional<RunProgress> progress = following_->take()) emit fetch_progress(*progress);
}

AutomaticStart RunController::start_automatic_fetch(const Json& saved_config) {
    // Skipped, not put off: the next run comes at its own time.
    if (fetch_running() || handling_ || folder_held_elsewhere(options_.root)) return AutomaticStart::skipped;
    std::vector<std::string> urls = config::feed_urls(saved_config);
    if (urls.empty()) return AutomaticStart::no_feed;
    _start_fetch(std::move(urls), saved_config, {}, true);
    return AutomaticStart::started;
}

void RunController::_fetch_work(ResultQueue& queue, std::filesystem::path root, std::filesystem::path resource_root,
                                std::vector<std::string> feed_urls, std::vector<std::string> keywords,
                                PageReading pages, std::chrono::milliseconds lock_wait_limit,
                                std::shared_ptr<RunFollowing> following) {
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
        queue.post({ResultKind::fetch_finished, std::move(outcome)});
    } catch (const FolderLockWaitStopped& stopped) {
        queue.post({ResultKind::fetch_stopped_before_start, std::string(stopped.what())});
    } catch (const std::exception& failure) {
        queue.post({ResultKind::fetch_failed, std::string(failure.what())});
    } catch (...) {
        queue.post({ResultKind::fetch_failed, std::string("Unbekannter Fehler beim Abruf.")});
    }
}

void RunController::start_update_check() {
    if (update_check_running_) return;
    update_check_running_ = true;
    emit update_check_started();
    workers_.start([queue = &queue_, root = options_.root, transport = options_.update_transport] {
        _update_work(*queue, root, transport);
    });
}

void RunController::_update_work(ResultQueue& queue, std::filesystem::path root, ManifestTransport transport) {
    // The check records every failure itself and never throws.
    queue.post({ResultKind::update,
                check_for_updates(root, APP_VERSION, std::nullopt, UPDATE_CHECK_TIMEOUT_SECONDS, transport)});
}

void RunController::reload_store(bool with_read_state) {
    reload_pending_ = true;
    workers_.start([queue = &queue_, root = options_.root, new_ids = new_record_ids_, with_read_state]() mutable {
        _store_work(*queue, std::move(root), std::move(new_ids), with_read_state);
    });
}

void RunController::_store_work(ResultQueue& queue, std::filesystem::path root, RecordIdSet new_ids,
                                bool with_read_state) {
    try {
        TableContent content;
        content.records = load_records(root);
        // Read after the store (a missing read state counts what it holds as
        // read), while the store is grouped.
        std::future<ReadStateLoad> read_state;
        if (with_read_state) read_state = alongside([&] { return load_read_state(root, content.records); });
        content.groups = build_topic_groups(content.records, new_ids);
        prepare_for_window(content);
        if (read_state.valid()) content.read_state = read_state.get();
        queue.post({ResultKind::table, std::move(content)});
    } catch (const std::exception&) {
        // Out of memory: no message, the table stays as it is.
    }
}

void RunController::apply_schedule(const AutomaticFetchSettings& settings, bool fetch_at_start) {
    schedule_->apply(settings);
    fetch_at_start_ = fetch_at_start;
}

void RunController::_take_message() {
    if (handling_) return;
    // A handler may open a modal box, which runs its own event loop; this
    // controller may be gone when it returns if the window was destroyed meanwhile.
    QPointer<RunController> self(this);
    handling_ = true;
    if (std::optional<ResultMessage> message = queue_.try_take()) _handle(*message);
    if (!self) return;
    handling_ = false;
    // Messages that arrived while a box was open were not taken when they woke the window.
    if (!queue_.empty()) QMetaObject::invokeMethod(this, &RunController::_take_message, Qt::QueuedConnection);
}

void RunController::_handle(ResultMessage& message) {
    const QPointer<RunController> self(this);
    const bool automatic = fetch_automatic_;
    const auto end_fetch = [this] {
        progress_timer_->stop();
        following_.reset();
        fetch_automatic_ = false;
        emit fetch_ended();
    };
    bool store_shown = false;
    switch (message.kind) {
        case ResultKind::update:
            update_check_running_ = false;
            emit update_checked(std::get<UpdateState>(message.payload));
            break;
        case ResultKind::fetch_failed:
            end_fetch();
            emit fetch_failed(to_qstring(std::get<std::string>(message.payload)), automatic);
            break;
        case ResultKind::fetch_stopped_before_start:
            end_fetch();
            emit fetch_stopped_before_start(to_qstring(std::get<std::string>(message.payload)));
            break;
        case ResultKind::fetch_finished: {
            auto& outcome = std::get<FetchOutcome>(message.payload);
            end_fetch();
            const auto& ids = outcome.result.new_record_ids;
            new_record_ids_ = RecordIdSet(ids.begin(), ids.end());
            // The store as the run saved it; a reload still under way would show an older one.
            reload_pending_ = false;
            store_shown = true;
            emit fetch_finished(outcome, automatic);
            break;
        }
        case ResultKind::status:
            if (fetch_running()) emit fetch_status(to_qstring(std::get<std::string>(message.payload)));
            break;
        case ResultKind::table: {
            auto& content = std::get<TableContent>(message.payload);
            if (std::exchange(reload_pending_, false)) {
                store_shown = true;
                emit store_loaded(content);
            } else if (content.read_state) {
                emit read_state_loaded(*content.read_state);
            }
            break;
        }
    }
    // "Beim Start abrufen" once the window shows what is stored.
    if (self && store_shown && std::exchange(fetch_at_start_, false))
        QTimer::singleShot(FETCH_AT_START_DELAY_MS, this, &RunController::automatic_run_due);
}

}  // namespace tessholm

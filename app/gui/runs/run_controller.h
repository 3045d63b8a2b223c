// The window's runs without the window: fetch runs (started by the user, by
// the schedule or at start), update checks and reloads of the store, each on
// a worker thread it owns. Workers post one message each to its queue; the
// window thread takes them one at a time and the controller tells what
// happened by its signals, which the window turns into what the user sees.
//
// Destroying the controller asks a fetch run in progress to stop and waits
// for every worker: a run then saves what it has analysed, so that store and
// reports agree when the window is gone.
#pragma once

#include "runs/automatic_fetch_schedule.h"
#include "runs/owned_workers.h"
#include "runs/result_queue.h"
#include "runs/run_following.h"
#include "settings/automatic_fetch_settings.h"
#include "tessholm/json/json.h"
#include "tessholm/record_index.h"
#include "tessholm/store/folder_lock.h"
#include "tessholm/store/read_state.h"
#include "tessholm/topics/topics.h"
#include "tessholm/update/manifest_transport.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace tessholm {

// "Beim Start abrufen" fetches this long after the table has been filled.
inline constexpr int FETCH_AT_START_DELAY_MS = 500;
inline constexpr int PROGRESS_INTERVAL_MS = 100;

struct RunControllerOptions {
    std::filesystem::path root;           // the program folder, absolute
    std::filesystem::path resource_root;  // holds assets/
    ManifestTransport update_transport = default_manifest_transport();
    // How long a fetch run waits while a run of another process holds the program folder.
    std::chrono::milliseconds fetch_lock_wait_limit = FOLDER_LOCK_WAIT_LIMIT;
    // How long a minute of the automatic fetch interval lasts, and the clock
    // that says when a run is due.
    std::chrono::milliseconds automatic_fetch_minute = std::chrono::minutes(1);
    WallClock clock = [] { return std::chrono::system_clock::now(); };
};

// What became of an automatic run asked for.
enum class AutomaticStart { started, skipped, no_feed };

// Does work while holding the program folder's lock, taken without waiting;
// false, with nothing done, while a run of another process holds it. Throws
// what taking the lock (FileError) or the work throws.
bool with_folder_if_free(const std::filesystem::path& root, const std::function<void()>& work);

// True while a run of another process holds the program folder; looks without
// waiting. A lock file that cannot be opened counts as free: the run tells.
bool folder_held_elsewhere(const std::filesystem::path& root);

class RunController : public QObject {
    Q_OBJECT

public:
    RunController(RunControllerOptions options, QObject* parent);
    // Stops a fetch run in progress and waits for every worker.
    ~RunController() override;

    // Starts a fetch run over urls with the keywords and settings of
    // run_config; status_note follows the status text. Nothing while one runs.
    void start_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note);
    // The run the schedule or "Beim Start abrufen" asks for: the saved feed
    // list of saved_config. Skipped while a run is in progress, a message is
    // being handled or a run of another process holds the program folder.
    AutomaticStart start_automatic_fetch(const Json& saved_config);
    bool fetch_running() const { return following_ != nullptr; }
    // Asks the run in progress to stop: it ends its requests and saves what it has.
    void stop_fetch();

    void start_update_check();
    // Reloads the store on a worker (store_loaded), with the read state when asked.
    void reload_store(bool with_read_state);
    // The ids of the articles the last fetch run found new.
    const RecordIdSet& new_record_ids() const { return new_record_ids_; }

    // Automatic fetching by these settings; "Beim Start abrufen" once the
    // first store is shown when they ask for it.
    void apply_schedule(const AutomaticFetchSettings& settings, bool fetch_at_start = false);
    std::optional<std::chrono::system_clock::time_point> next_automatic_due() const { return schedule_->next_due(); }

    // A message is being handled now: its handler may have a box open.
    bool handling_message() const { return handling_; }

    // For the window tests: the queue, the running workers, a reload under way.
    ResultQueue& queue() { return queue_; }
    std::size_t running_workers() const { return workers_.running(); }
    bool& store_reload_pending() { return reload_pending_; }

signals:
    // A fetch run began.
    void fetch_started(const QString& status);
    // Its latest progress, at most every PROGRESS_INTERVAL_MS while it runs
    // and is not asked to stop (the worker may report far more often than the
    // window draws).
    void fetch_progress(const RunProgress& progress);
    // A run in progress waits for another run's lock, or goes on.
    void fetch_status(const QString& status);
    // However a run ended, before what follows.
    void fetch_ended();
    // The run ended with its result and the store as it saved it.
    void fetch_finished(FetchOutcome& outcome, bool automatic);
    void fetch_failed(const QString& failure, bool automatic);
    // Stopped while it waited for another run's folder lock: nothing changed.
    void fetch_stopped_before_start(const QString& status);
    void update_check_started();
    void update_checked(const UpdateState& state);
    // A reload's content, to refill the table.
    void store_loaded(TableContent& content);
    // A reload that a run's store overtook: only its read state still counts.
    void read_state_loaded(ReadStateLoad& load);
    // The schedule or "Beim Start abrufen" asks for a run.
    void automatic_run_due();

private:
    void _start_fetch(std::vector<std::string> urls, const Json& run_config, const QString& status_note,
                      bool automatic);
    void _take_message();
    void _handle(ResultMessage& message);
    void _tell_progress();

    static void _fetch_work(ResultQueue& queue, std::filesystem::path root, std::filesystem::path resource_root,
                            std::vector<std::string> feed_urls, std::vector<std::string> keywords, PageReading pages,
                            std::chrono::milliseconds lock_wait_limit, std::shared_ptr<RunFollowing> following);
    static void _update_work(ResultQueue& queue, std::filesystem::path root, ManifestTransport transport);
    static void _store_work(ResultQueue& queue, std::filesystem::path root, RecordIdSet new_ids, bool with_read_state);

    RunControllerOptions options_;
    ResultQueue queue_;
    OwnedWorkers workers_;
    AutomaticFetchSchedule* schedule_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    std::shared_ptr<RunFollowing> following_;  // of the fetch run in progress
    bool fetch_automatic_ = false;             // that run was not started by the user
    bool update_check_running_ = false;
    bool reload_pending_ = false;  // a reload's message is awaited
    bool fetch_at_start_ = false;  // "Beim Start abrufen" waits for the first store
    bool handling_ = false;        // a message is being handled
    RecordIdSet new_record_ids_;
};

}  // namespace tessholm

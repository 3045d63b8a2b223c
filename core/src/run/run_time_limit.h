// A run's own bound in time. A run holds the folder lock while it reads the
// web, and another run waits for that lock only so long: slow servers must not
// keep a run past it. The network side of a run therefore ends at the user's
// stop or at the run's time limit, whichever comes first.
#pragma once

#include "tessholm/net/stop_signal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tessholm {

class RunTimeLimit {
public:
    // user_stop may be null.
    RunTimeLimit(const StopSignal* user_stop, std::chrono::steady_clock::duration limit);
    ~RunTimeLimit();
    RunTimeLimit(const RunTimeLimit&) = delete;
    RunTimeLimit& operator=(const RunTimeLimit&) = delete;

    // Set at the user's stop or once the time is up: for every request of the run.
    const StopSignal* network_stop() const { return &network_stop_; }
    // The limit, not the user, ended the run's reading.
    bool reached() const { return reached_.load(); }

private:
    void watch(const StopSignal* user_stop, std::chrono::steady_clock::time_point deadline);

    StopSignal network_stop_;
    std::atomic<bool> reached_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread watcher_;
};

// "Zeitlimit des Abrufs (8 Minuten) erreicht": why the pages and feeds not
// read by then were not read.
std::string run_time_limit_message(std::chrono::steady_clock::duration limit);

// Whether a record's error says that the run's time limit left its page unread.
bool was_left_unread_by_time_limit(const std::string& error);

}  // namespace tessholm

/*
 * One thread looks at the user's stop and at a deadline, and passes on whichever it sees first as
 * a stop for the network. Only the deadline also sets the reached flag, so a stop by the user
 * leaves it false. The watcher ends by itself after raising the stop; otherwise the destructor
 * wakes and joins it.
 */
#include "run_time_limit.h"

#include "tessholm/analysis/item_analysis.h"

namespace tessholm {

namespace {

constexpr std::string_view LIMIT_REACHED = "Zeitlimit des Abrufs";
// How often the user's stop is looked at; a stop is obeyed within this time.
constexpr std::chrono::milliseconds LOOK_INTERVAL{50};

}  // namespace

RunTimeLimit::RunTimeLimit(const StopSignal* user_stop, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The thread keeps this and user_stop, so the user's signal must live until the destructor has
    // joined it.
    watcher_ = std::thread([this, user_stop, deadline] { watch(user_stop, deadline); });
}

RunTimeLimit::~RunTimeLimit() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex: otherwise the watcher could test ending_, miss the wake-up and
        // sleep out its interval.
        ending_ = true;
    }
    ended_.notify_all();
    watcher_.join();
}

void RunTimeLimit::watch(const StopSignal* user_stop, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (user_stop != nullptr && user_stop->stop_requested()) {
            network_stop_.request_stop();
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Stored before the stop is raised, so that whoever sees the stop by time also finds
            // reached() true.
            reached_.store(true);
            network_stop_.request_stop();
            return;
        }
        ended_.wait_for(lock, LOOK_INTERVAL);
    }
}

std::string run_time_limit_message(std::chrono::steady_clock::duration limit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    // 480 seconds give "8 Minuten", 90 seconds "90 Sekunden".
    const std::string amount = seconds % 60 == 0
                                   ? std::to_string(seconds / 60) + (seconds == 60 ? " Minute" : " Minuten")
                                   : std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
    return std::string(LIMIT_REACHED) + " (" + amount + ") erreicht";
}

bool was_left_unread_by_time_limit(const std::string& error) {
    return error.starts_with(std::string(PAGE_ERROR_PREFIX) + std::string(LIMIT_REACHED));
}

}  // namespace tessholm

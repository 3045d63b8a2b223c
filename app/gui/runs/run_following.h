// What the window and one fetch run's worker share: the run's stop signal
// and its latest progress report, which the worker writes as often as it
// likes and the window takes when it draws.
#pragma once

#include "tessholm/run/fetch_run.h"

#include <mutex>
#include <optional>
#include <utility>

namespace tessholm {

class RunFollowing {
public:
    StopSignal stop;

    void report(const RunProgress& progress) {
        std::lock_guard lock(mutex_);
        latest_ = progress;
    }
    // The latest report not yet taken.
    std::optional<RunProgress> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(latest_, std::nullopt);
    }
    // The control that a run reports into and is stopped by.
    RunControl control() {
        RunControl control;
        control.stop = &stop;
        control.on_progress = [this](const RunProgress& progress) { report(progress); };
        return control;
    }

private:
    std::mutex mutex_;
    std::optional<RunProgress> latest_;
};

}  // namespace tessholm

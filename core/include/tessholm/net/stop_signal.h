// A request to stop a run, made from another thread or from a signal handler
// (setting it is lock-free). Transfers given it end soon after it is set.
#pragma once

#include <atomic>

namespace tessholm {

class StopSignal {
public:
    void request_stop() noexcept { requested_.store(true); }
    bool stop_requested() const noexcept { return requested_.load(); }

private:
    std::atomic<bool> requested_{false};
};

}  // namespace tessholm

// The first-in-first-out queue through which the worker threads report to the
// window thread. Posting never blocks for long, wakes the taker, and taking
// never waits.
#pragma once

#include "tessholm/run/fetch_run.h"
#include "tessholm/update/update_policy.h"
#include "topics/table_content.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessholm {

enum class ResultKind { fetch_finished, fetch_failed, fetch_stopped_before_start, status, update, table };

// A completed fetch run: its FetchResult, the store as the run saved it,
// grouped with the run's new ids, and how many feeds the run was given.
struct FetchOutcome {
    FetchResult result;
    TableContent table;
    std::size_t feed_count = 0;
};

// One message of a worker: "fetch_finished" carries a FetchOutcome,
// "fetch_failed" the message of the failure that ended a fetch run,
// "fetch_stopped_before_start" the status text of a fetch run stopped while
// it waited for another run's folder lock (it changed nothing), "status" a
// new status text from a fetch run still in progress, "update" the
// UpdateState of an update check, "table" the TableContent of a reload of the store.
struct ResultMessage {
    ResultKind kind = ResultKind::fetch_finished;
    std::variant<FetchOutcome, std::string, UpdateState, TableContent> payload;
};

class ResultQueue {
public:
    void post(ResultMessage message) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
        }
        std::lock_guard lock(wake_up_mutex_);
        if (wake_up_) wake_up_();
    }

    // Called on the posting thread after each post, to wake the taker.
    // Setting it waits for a call in progress: once cleared, it is never
    // called again.
    void set_wake_up(std::function<void()> wake_up) {
        std::lock_guard lock(wake_up_mutex_);
        wake_up_ = std::move(wake_up);
    }

    bool empty() {
        std::lock_guard lock(mutex_);
        return messages_.empty();
    }

    // The oldest message, or nothing when the queue is empty.
    std::optional<ResultMessage> try_take() {
        std::lock_guard lock(mutex_);
        if (messages_.empty()) return std::nullopt;
        ResultMessage message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::deque<ResultMessage> messages_;
    std::mutex wake_up_mutex_;
    std::function<void()> wake_up_;
};

}  // namespace tessholm
